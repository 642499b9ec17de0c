// Turning the bytes of a JPEG file into a device bitmap with TurboJPEG, and checking its
// header.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/device_bitmap.h"
#include "platform/exif_orientation.h"
#include "platform/picture_format.h"

namespace quintorel {

// What the markers before the first scan state.
struct JpegHeader {
  PictureSize stored;  // as the frame header states it
  PictureSize shown;   // turned as the orientation says
  int components = 0;  // 1 grey, 3 YCbCr (or RGB), 4 CMYK or YCCK
  Orientation orientation = Orientation::Normal;
};

// Reads the markers of `file` up to its frame header. Throws Error "ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です"
// unless it starts as a JPEG file does and a frame header of 8-bit samples, a size and 1, 3 or
// 4 components comes before the first scan. Never reads outside `file`.
JpegHeader checkJpegHeader(std::span<const std::uint8_t> file);

// Decodes the whole JPEG file `file` into `out`, reusing the storage of out.pixels: baseline,
// extended and progressive, grey, YCbCr and CMYK (Adobe's inverted form, as Photoshop and
// ImageMagick write it), turned as its EXIF orientation says. Throws Error "Could not decode
// picture <name>: <reason>" when the file is damaged, cut short or too large; `out` is then
// left 0 x 0. Reads nothing outside `file`.
void decodeJpeg(std::span<const std::uint8_t> file, const std::string& name, DeviceBitmap& out);

}  // namespace quintorel
