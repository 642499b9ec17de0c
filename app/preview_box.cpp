// The preview BitmapImage.
#include "app/preview_box.h"

#include <QPainter>

namespace quintorel {

PreviewBox::PreviewBox(QWidget* parent)
    : QWidget(parent),
      decoder_([this](std::shared_ptr<DecodedPicture> decoded) { show(std::move(decoded)); }) {}

void PreviewBox::setPicture(const Bitmap& picture) {
  // Cleared first, so the old picture never shows while a large one decodes; a small one is shown
  // before request() returns.
  image_ = QImage();
  decoded_.reset();
  update();
  decoder_.request(picture);
}

void PreviewBox::show(std::shared_ptr<DecodedPicture> decoded) {
  decoded_ = std::move(decoded);
  if (decoded_) {
    const DeviceBitmap& pixels = decoded_->pixels();
    // The QImage wraps decoded_'s pixels without copying them, so decoded_ must outlive image_.
    // Each line is width × 4 bytes, so a width of 640 gives 2560.
    image_ = QImage(reinterpret_cast<const uchar*>(pixels.pixels.data()), pixels.width,
                    pixels.height, pixels.width * 4, QImage::Format_RGB32);
  }
  update();
  emit pictureReady();
}

void PreviewBox::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void PreviewBox::paintEvent(QPaintEvent*) {
  // With no picture, nothing is drawn.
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
