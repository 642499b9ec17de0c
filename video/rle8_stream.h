// What makes a clip's stream one of BI_RLE8 frames: its description and its frames' coding,
// key frames and the delta frames between them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/avi_file.h"
#include "platform/bitmap_info_header.h"
#include "video/rle8_coder.h"

namespace quintorel {

// Windows' own handler for BI_RLE8 video.
inline constexpr std::uint32_t kRle8Handler = fourcc('m', 'r', 'l', 'e');

class Rle8Stream {
 public:
  // For frames of `header` (a raw eight-bit frame's), a whole picture every `keyInterval`
  // frames (1 or more).
  Rle8Stream(const BitmapInfoHeader& header, std::int32_t keyInterval);

  // Makes a raw stream's description and format block (header, then colour table) those of
  // an RLE8 stream, as Windows' tools write it: handler mrle, biCompression BI_RLE8, the
  // largest coded frame as biSizeImage, and no suggested buffer size, which the writer sets
  // to the largest sample.
  static void describe(AviStreamInfo& info, BitmapInfoHeader& header,
                       std::span<std::uint8_t> block);

  [[nodiscard]] bool keyFrame(std::int32_t index) const { return index % keyInterval_ == 0; }
  // A key frame's coding, in `room` (see Rle8Coder), on any thread with a coder of its own.
  std::span<const std::uint8_t> codeKeyFrame(Rle8Coder& coder, std::span<const std::uint8_t> rows,
                                             std::vector<std::uint8_t>& room) const;
  // A delta frame's coding against `previous`, the frame before it, the same way.
  std::span<const std::uint8_t> codeDeltaFrame(Rle8Coder& coder, std::span<const std::uint8_t> rows,
                                               std::span<const std::uint8_t> previous,
                                               std::vector<std::uint8_t>& room) const;

 private:
  Rle8Shape shape_;
  std::int32_t keyInterval_;
};

}  // namespace quintorel
