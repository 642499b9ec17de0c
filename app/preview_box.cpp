// The preview BitmapImage.
#include "app/preview_box.h"

#include <QPainter>

#include "platform/file_reference.h"

namespace quintorel {

PreviewBox::PreviewBox(QWidget* parent) : QWidget(parent) {}

void PreviewBox::setPicture(const Bitmap& picture) {
  image_ = QImage();
  pixels_ = DeviceBitmap();
  update();
  if (picture.empty()) return;
  try {
    ReadBuffer file;
    picture.decodeInto(pixels_, file);
  } catch (const std::exception&) {
    // A picture that passed the checks of adding can still be cut short, or its file changed
    // since: it shows nothing.
    pixels_ = DeviceBitmap();
    return;
  }
  // Qt reads the top byte of a Format_RGB32 pixel in some paths; the device bitmap leaves it 0.
  for (std::uint32_t& pixel : pixels_.pixels) pixel |= 0xFF000000u;
  image_ = QImage(reinterpret_cast<const uchar*>(pixels_.pixels.data()), pixels_.width,
                  pixels_.height, pixels_.width * 4, QImage::Format_RGB32);
}

void PreviewBox::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void PreviewBox::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter painter(this);
  // Without smoothing: stretching repeats or drops whole rows and columns.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  if (stretch_) {
    painter.drawImage(rect(), image_);
  } else {
    painter.drawImage(QPoint(0, 0), image_);
  }
}

}  // namespace quintorel
