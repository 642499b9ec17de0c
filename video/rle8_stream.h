// What makes a clip's stream one of BI_RLE8 frames: its description and its frames' coding in
// order, key frames and the delta frames between them.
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
  // A key frame's coding, on any thread with a coder of its own.
  void codeKeyFrame(Rle8Coder& coder, std::span<const std::uint8_t> rows,
                    std::vector<std::uint8_t>& coded) const;
  // Called for every frame in order, on one thread: codes a delta frame against the frame
  // before and keeps the frame for the next; a key frame coded already is only kept.
  void inOrder(std::int32_t index, std::span<const std::uint8_t> rows,
               std::vector<std::uint8_t>& coded);

 private:
  Rle8Shape shape_;
  std::int32_t keyInterval_;
  Rle8Coder coder_;                     // for the delta frames
  std::vector<std::uint8_t> previous_;  // the last frame's rows, while delta frames follow
};

}  // namespace quintorel
