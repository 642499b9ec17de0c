// The preview BitmapImage: a picture of its own, drawn at natural size from the top-left
// corner or stretched to fill the box without smoothing.
#pragma once

#include <QImage>
#include <QWidget>

#include "composition/preview.h"
#include "platform/bitmap.h"
#include "platform/device_bitmap.h"

namespace quintorel {

class PreviewBox : public QWidget, public Preview {
  Q_OBJECT
 public:
  explicit PreviewBox(QWidget* parent);

  // Decodes the picture at once (reading its file, for a picture loaded on use) and keeps
  // only its pixels, so that the entry's content goes with the entry.
  void setPicture(const Bitmap& picture) override;
  void setStretch(bool stretch) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool stretch_ = false;
  DeviceBitmap pixels_;
  QImage image_;  // a view of pixels_; null for an empty picture or one that cannot be decoded
};

}  // namespace quintorel
