// The preview BitmapImage: a picture of its own, drawn at natural size from the top-left
// corner or stretched to fill the box without smoothing.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "app/preview_decoder.h"
#include "composition/preview.h"
#include "platform/bitmap.h"
#include "platform/memory_budget.h"

namespace quintorel {

class PreviewBox : public QWidget, public Preview {
  Q_OBJECT
 public:
  explicit PreviewBox(QWidget* parent);

  // Decodes the picture (reading its file, for a picture loaded on use) and keeps only its
  // pixels, so that the entry's content goes with the entry. A large picture is decoded off
  // the UI thread and shows once it is ready; the box is blank meanwhile.
  void setPicture(const Bitmap& picture) override;
  void setStretch(bool stretch) override;
  // The decoded copy takes its memory from `budget` while there is room.
  void setBudget(std::shared_ptr<MemoryBudget> budget) { decoder_.setBudget(std::move(budget)); }
  // True while the picture last set is still being decoded.
  [[nodiscard]] bool decoding() const { return decoder_.busy(); }

 signals:
  // The picture last set has been decoded and is shown, or shows nothing.
  void pictureReady();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void show(std::shared_ptr<DecodedPicture> decoded);

  bool stretch_ = false;
  std::shared_ptr<DecodedPicture> decoded_;
  QImage image_;  // a view of decoded_; null for an empty picture or one that cannot be decoded
  PreviewDecoder decoder_;  // last: it is stopped before what it hands over goes
};

}  // namespace quintorel
