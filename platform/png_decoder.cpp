// PNG decoding through libspng, straight into the device bitmap's pixels.
#include "platform/png_decoder.h"

#include <spng.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/bmp_decoder.h"
#include "platform/decode_failure.h"
#include "platform/error.h"
#include "platform/message.h"
#include "platform/messages.h"
#include "platform/picture_format.h"

namespace quintorel {

namespace {

std::uint32_t get32be(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool allowedDepth(std::uint8_t colourType, std::uint8_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Deflate cannot pack more than 1032 bytes into one: a picture whose rows would need more
// than that many times the file's length is refused before room is made for it, so a few
// bytes cannot claim gigabytes.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

void decode(std::span<const std::uint8_t> file, DeviceBitmap& out) {
  if (file.size() < kPngHeadSize) fail(MessageId::CutShort);
  const PngHeader header = checkPngHeader(file);
  const std::int64_t width = header.size.width;
  const std::int64_t height = header.size.height;
  if (width > kMaxBmpSide || height > kMaxBmpSide) fail(MessageId::TooLarge);
  const std::int64_t channels = header.colourType == 2   ? 3
                                : header.colourType == 4 ? 2
                                : header.colourType == 6 ? 4
                                                         : 1;
  const std::int64_t rowBytes = (width * channels * header.bitDepth + 7) / 8 + 1;
  if (static_cast<std::uint64_t>(rowBytes * height) > kMaxDeflateRatio * file.size()) {
    fail(MessageId::CutShort);
  }

  const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) throw std::bad_alloc();
  // Text, profiles and other side chunks are skipped, never kept; a large one is no reason to
  // hold its bytes.
  spng_set_chunk_limits(context.get(), file.size(), std::size_t{1} << 20);
  int result = spng_set_png_buffer(context.get(), file.data(), file.size());
  std::size_t size = 0;
  if (result == 0) result = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size);
  if (result != 0) fail(spng_strerror(result));
  if (size != static_cast<std::size_t>(width * height) * 4) fail(MessageId::InconsistentPngHeader);

  out.pixels.resize(static_cast<std::size_t>(width * height));
  // A tRNS chunk makes alpha only when asked; it never changes a colour.
  const int transparency = out.markTransparent ? SPNG_DECODE_TRNS : 0;
  if (header.bitDepth == 16) {
    // libspng takes 16 bits to 8 by dropping the low byte; ffmpeg rounds to the nearest 256th.
    // Those pictures go through 16-bit channels first, to come out as ffmpeg shows them.
    std::vector<std::uint16_t> wide(out.pixels.size() * 4);
    result = spng_decode_image(context.get(), wide.data(), wide.size() * 2, SPNG_FMT_RGBA16,
                               transparency);
    if (result != 0) fail(spng_strerror(result));
    const auto narrow = [](std::uint32_t v) {
      return std::min<std::uint32_t>((v + 128) >> 8, 255);
    };
    const std::uint16_t* channels = wide.data();
    for (std::uint32_t& pixel : out.pixels) {
      pixel = narrow(channels[0]) << 16 | narrow(channels[1]) << 8 | narrow(channels[2]) |
              (out.markTransparent && channels[3] < 0x8000 ? kTransparentMark : 0);
      channels += 4;
    }
  } else {
    // RGBA bytes are as many as the device bitmap's 32-bit pixels: they are decoded in place
    // and then put in the device's order.
    result =
        spng_decode_image(context.get(), out.pixels.data(), size, SPNG_FMT_RGBA8, transparency);
    if (result != 0) fail(spng_strerror(result));
    auto* bytes = reinterpret_cast<const std::uint8_t*>(out.pixels.data());
    for (std::uint32_t& pixel : out.pixels) {
      pixel = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2] |
              (out.markTransparent && bytes[3] < 0x80 ? kTransparentMark : 0);
      bytes += 4;
    }
  }
  // libspng stops once it has every row; reading on to the end chunk checks the rest of the
  // image data and its checksums, so that a damaged or cut-short file is refused even where
  // its rows came out whole.
  result = spng_decode_chunks(context.get());
  if (result != 0) fail(spng_strerror(result));
  out.width = static_cast<std::int32_t>(width);
  out.height = static_cast<std::int32_t>(height);
  out.planes = 1;
  out.bitsPixel = 32;
}

}  // namespace

PngHeader checkPngHeader(std::span<const std::uint8_t> file) {
  if (file.size() < kPngHeadSize || pictureFormatOf(file) != PictureFormat::Png) {
    throw Error(std::string(messages::kInvalidBitmap));
  }
  const std::uint8_t* chunk = file.data() + kFormatSignatureSize;
  const std::uint8_t* fields = chunk + 8;
  PngHeader header;
  const std::uint32_t width = get32be(fields);
  const std::uint32_t height = get32be(fields + 4);
  header.bitDepth = fields[8];
  header.colourType = fields[9];
  header.interlaced = fields[12] == 1;
  constexpr std::uint32_t kMaxSide = 0x7FFFFFFF;
  const bool valid = get32be(chunk) == 13 && std::equal(chunk + 4, chunk + 8, "IHDR") &&
                     width != 0 && height != 0 && width <= kMaxSide && height <= kMaxSide &&
                     allowedDepth(header.colourType, header.bitDepth) && fields[10] == 0 &&
                     fields[11] == 0 && fields[12] <= 1;
  if (!valid) throw Error(std::string(messages::kInvalidBitmap));
  header.size = {static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
  return header;
}

void decodePng(std::span<const std::uint8_t> file, const std::string& name, DeviceBitmap& out) {
  decodeNamed(name, out, [&] {
    try {
      decode(file, out);
    } catch (const Error&) {
      fail(MessageId::NotAPngHeader);
    }
  });
}

}  // namespace quintorel
