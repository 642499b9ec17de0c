// JPEG decoding through libjpeg-turbo's TurboJPEG API, straight into the device bitmap's pixels.
#include "platform/jpeg_decoder.h"

#include <turbojpeg.h>

#include <memory>
#include <new>
#include <vector>

#include "platform/bmp_decoder.h"
#include "platform/decode_failure.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/messages.h"

namespace quintorel {

namespace {

std::uint16_t get16be(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

[[noreturn]] void invalid() { throw Error(std::string(messages::kInvalidBitmap)); }

// The frame headers TurboJPEG decodes: baseline, extended and progressive, with Huffman or
// arithmetic coding. Lossless and hierarchical frames are not read by it.
bool decodableFrame(std::uint8_t marker) {
  return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

// Any other start of frame.
bool otherFrame(std::uint8_t marker) {
  return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC &&
         !decodableFrame(marker);
}

// A few bytes of progressive scans may state a picture of many pixels: at least one bit of a
// scan codes each 8 x 8 block of its first component, so a picture of more pixels than 512
// for each byte of the file is damaged, and is refused before room is made for it.
constexpr std::uint64_t kMaxPixelsPerByte = 512;

struct DecompressorFree {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// Adobe's CMYK, stored inverted (255 is no ink), multiplied out to RGB as ffmpeg does.
void cmykToDevice(std::vector<std::uint32_t>& pixels) {
  const auto scale = [](unsigned value, unsigned key) { return value * key / 255; };
  auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels.data());
  for (std::uint32_t& pixel : pixels) {
    const unsigned key = bytes[3];
    pixel = scale(bytes[0], key) << 16 | scale(bytes[1], key) << 8 | scale(bytes[2], key);
    bytes += 4;
  }
}

void decode(std::span<const std::uint8_t> file, DeviceBitmap& out) {
  JpegHeader header;
  try {
    header = checkJpegHeader(file);
  } catch (const Error&) {
    fail(MessageId::NotAJpegFrameHeader);
  }
  const std::int64_t width = header.stored.width;
  const std::int64_t height = header.stored.height;
  if (width > kMaxBmpSide || height > kMaxBmpSide) fail(MessageId::TooLarge);
  if (static_cast<std::uint64_t>(width * height) > kMaxPixelsPerByte * file.size()) {
    fail(MessageId::CutShort);
  }

  const std::unique_ptr<void, DecompressorFree> decompressor(tjInitDecompress());
  if (!decompressor) throw std::bad_alloc();
  int statedWidth = 0, statedHeight = 0, subsampling = 0, colourSpace = 0;
  // Reads the markers again as libjpeg reads them: whatever it takes the size to be is what
  // must match the size that loading stated.
  if (tjDecompressHeader3(decompressor.get(), file.data(), file.size(), &statedWidth, &statedHeight,
                          &subsampling, &colourSpace) != 0) {
    fail(tjGetErrorStr2(decompressor.get()));
  }
  if (statedWidth != width || statedHeight != height) fail(MessageId::InconsistentJpegHeader);
  const bool cmyk = colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;

  // Four bytes a pixel, as the device bitmap's pixels are: decoded in place.
  out.pixels.resize(static_cast<std::size_t>(width * height));
  // A warning is damage (a cut-short file is decoded as grey with one): it fails the picture
  // like an error. A progressive file of very many scans is damage too, not a reason to spend
  // minutes on it.
  const int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
  if (tjDecompress2(decompressor.get(), file.data(), file.size(),
                    reinterpret_cast<unsigned char*>(out.pixels.data()), statedWidth,
                    statedWidth * 4, statedHeight, cmyk ? TJPF_CMYK : TJPF_BGRX, flags) != 0) {
    fail(tjGetErrorStr2(decompressor.get()));
  }
  if (cmyk) {
    cmykToDevice(out.pixels);
  } else {
    for (std::uint32_t& pixel : out.pixels) pixel &= 0x00FFFFFF;
  }
  out.width = static_cast<std::int32_t>(width);
  out.height = static_cast<std::int32_t>(height);
  out.planes = 1;
  out.bitsPixel = 32;
  if (header.orientation != Orientation::Normal) {
    std::vector<std::uint32_t> stored;
    applyOrientation(header.orientation, out, stored);
  }
}

}  // namespace

JpegHeader checkJpegHeader(std::span<const std::uint8_t> file) {
  if (file.size() < 4 || file[0] != 0xFF || file[1] != 0xD8) invalid();
  JpegHeader header;
  bool orientationSeen = false;
  std::size_t at = 2;
  for (;;) {
    // Markers may be preceded by any number of fill bytes 0xFF.
    if (at >= file.size() || file[at] != 0xFF) invalid();
    while (at < file.size() && file[at] == 0xFF) ++at;
    if (at >= file.size()) invalid();
    const std::uint8_t marker = file[at++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    // A scan, the end, or a second start before any frame header; or a stuffed zero.
    if (marker == 0xDA || marker == 0xD9 || marker == 0xD8 || marker == 0x00) invalid();
    if (file.size() - at < 2) invalid();
    const std::size_t length = get16be(&file[at]);
    if (length < 2 || file.size() - at < length) invalid();
    const std::span<const std::uint8_t> segment = file.subspan(at + 2, length - 2);
    at += length;
    if (marker == 0xE1 && !orientationSeen) {
      const Orientation orientation = readExifOrientation(segment);
      orientationSeen = orientation != Orientation::Normal;
      header.orientation = orientation;
    } else if (otherFrame(marker)) {
      invalid();
    } else if (decodableFrame(marker)) {
      // Precision, height, width, number of components.
      if (segment.size() < 6) invalid();
      header.stored = {get16be(&segment[3]), get16be(&segment[1])};
      header.components = segment[5];
      if (segment[0] != 8 || header.stored.width == 0 || header.stored.height == 0 ||
          (header.components != 1 && header.components != 3 && header.components != 4)) {
        invalid();
      }
      header.shown = header.stored;
      if (swapsSides(header.orientation)) {
        header.shown = {header.stored.height, header.stored.width};
      }
      return header;
    }
  }
}

void decodeJpeg(std::span<const std::uint8_t> file, const std::string& name, DeviceBitmap& out) {
  decodeNamed(name, out, [&] { decode(file, out); });
}

}  // namespace quintorel
