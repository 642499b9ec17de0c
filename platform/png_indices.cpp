// Indexed PNG pictures read as their indices, through libspng's own format of the picture.
#include "platform/png_indices.h"

#include <spng.h>

#include <memory>
#include <vector>

#include "platform/error.h"
#include "platform/png_decoder.h"

namespace quintorel {

namespace {

struct ContextFree {
  void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

bool decodePngIndices(std::span<const std::uint8_t> file, const std::string& name,
                      DeviceBitmap& out, BmpColourTable& table) {
  if (file.size() < kPngHeadSize || checkPngHeader(file).colourType != 3) return false;
  // Every check of the picture, and its size, as any decoding makes them.
  decodePng(file, name, out);
  const auto fail = [&](int result) {
    out.width = 0;
    out.height = 0;
    out.pixels.clear();
    throw Error(Message::of(MessageId::DecodeFailed, name, std::string(spng_strerror(result))));
  };
  const std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(0));
  if (!context) throw std::bad_alloc();
  spng_set_chunk_limits(context.get(), file.size(), std::size_t{1} << 20);
  int result = spng_set_png_buffer(context.get(), file.data(), file.size());
  spng_ihdr header{};
  if (result == 0) result = spng_get_ihdr(context.get(), &header);
  std::size_t size = 0;
  if (result == 0) result = spng_decoded_image_size(context.get(), SPNG_FMT_PNG, &size);
  if (result != 0) fail(result);
  // The rows as the file holds them once deinterlaced: indices packed from the top bit, each
  // row starting on a byte.
  std::vector<std::uint8_t> packed(size);
  result = spng_decode_image(context.get(), packed.data(), size, SPNG_FMT_PNG, 0);
  spng_plte palette{};
  if (result == 0) result = spng_get_plte(context.get(), &palette);
  if (result != 0) fail(result);
  table.fill(0);
  for (std::uint32_t i = 0; i < palette.n_entries && i < table.size(); ++i) {
    const spng_plte_entry& e = palette.entries[i];
    table[i] = std::uint32_t{e.red} << 16 | std::uint32_t{e.green} << 8 | e.blue;
  }
  const std::size_t width = header.width;
  const std::size_t depth = header.bit_depth;
  const std::size_t rowBytes = (width * depth + 7) / 8;
  for (std::size_t y = 0; y < header.height; ++y) {
    const std::uint8_t* row = packed.data() + y * rowBytes;
    std::uint32_t* pixels = out.pixels.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      const std::size_t bit = x * depth;
      pixels[x] = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
  }
  return true;
}

}  // namespace quintorel
