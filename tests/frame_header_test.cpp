// FillFrameHeader, FrameBufferSizes and CaptureFrameBits: headers, block sizes and what a
// conversion writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap_info_header.h"
#include "platform/conversion_context.h"
#include "platform/dib_conversion.h"
#include "platform/fixed_palette.h"
#include "video/capture_frame_bits.h"
#include "video/frame_header.h"

namespace quintorel {
namespace {

// Builds an all-black DeviceBitmap with one 32-bit pixel value per pixel, whatever bitsPixel says,
// sizing the vector in size_t so width times height cannot overflow int.
DeviceBitmap bitmapOf(std::int32_t width, std::int32_t height, std::uint16_t bitsPixel = 32,
                      std::uint16_t planes = 1) {
  DeviceBitmap b;
  b.width = width;
  b.height = height;
  b.bitsPixel = bitsPixel;
  b.planes = planes;
  b.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  return b;
}

// The first four fields after the name are inputs and the rest are expected results. headerSize is
// 40 plus 4 bytes per table entry: 1064 for 256 entries, 104 for 16, 48 for 2 and 40 with no
// table.
struct HeaderCase {
  const char* name;
  std::int32_t width, height;
  std::uint16_t bitsPixel;
  std::int32_t colourCount;
  std::uint16_t bitCount;
  std::uint32_t clrUsed;
  std::int32_t headerSize;
  std::int32_t imageSize;
};

class FrameHeader : public testing::TestWithParam<HeaderCase> {};

// Both functions get the same bitmap and colour count, so the header and the two block sizes must
// agree. The sizes start at -1, so a call that left them unset would fail.
TEST_P(FrameHeader, DescribesTheBitmapAtTheColourCount) {
  const HeaderCase& c = GetParam();
  BitmapInfoHeader h;
  FillFrameHeader(bitmapOf(c.width, c.height, c.bitsPixel), h, c.colourCount);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, c.width);
  EXPECT_EQ(h.biHeight, c.height);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, c.bitCount);
  EXPECT_EQ(h.biCompression, BI_RGB);
  EXPECT_EQ(h.biSizeImage, static_cast<std::uint32_t>(c.imageSize));
  EXPECT_EQ(h.biXPelsPerMeter, 0);
  EXPECT_EQ(h.biYPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed, c.clrUsed);
  EXPECT_EQ(h.biClrImportant, 0u);
  std::int32_t headerSize = -1, imageSize = -1;
  FrameBufferSizes(bitmapOf(c.width, c.height, c.bitsPixel), headerSize, imageSize, c.colourCount);
  EXPECT_EQ(headerSize, c.headerSize);
  EXPECT_EQ(imageSize, c.imageSize);
}

// Rows are padded to a multiple of 4 bytes. For example, w101_h3 at 8 bits has 101 bytes padded to
// 104, times 3 rows gives 312; w100_at16 has 100 times 4 bits, which is 50 bytes padded to 52;
// display32_at0 has 101 times 3 bytes, which is 303 padded to 304, times 2 gives 608. display8_at0
// still has a 1064-byte header although clrUsed is 0.
INSTANTIATE_TEST_SUITE_P(Cases, FrameHeader,
                         testing::Values(
                             // Worked sizes at 256 colours.
                             HeaderCase{"w100_h50", 100, 50, 32, 256, 8, 256, 1064, 5000},
                             HeaderCase{"w101_h3", 101, 3, 32, 256, 8, 256, 1064, 312},
                             HeaderCase{"w33_h10", 33, 10, 32, 256, 8, 256, 1064, 360},
                             HeaderCase{"w1_h1", 1, 1, 32, 256, 8, 256, 1064, 4},
                             HeaderCase{"w640_h480", 640, 480, 32, 256, 8, 256, 1064, 307200},
                             // Whatever the display's depth, 256 colours is 8 bits.
                             HeaderCase{"display24_at256", 101, 3, 24, 256, 8, 256, 1064, 312},
                             HeaderCase{"display16_at256", 101, 3, 16, 256, 8, 256, 1064, 312},
                             // Colour count 0: the bitmap's own depth, 16 and 32 becoming 24.
                             HeaderCase{"display32_at0", 101, 2, 32, 0, 24, 0, 40, 608},
                             HeaderCase{"display16_at0", 101, 2, 16, 0, 24, 0, 40, 608},
                             HeaderCase{"display8_at0", 10, 2, 8, 0, 8, 0, 1064, 24},
                             HeaderCase{"monochrome_at0", 100, 1, 1, 0, 1, 0, 48, 16},
                             // Two and sixteen colours.
                             HeaderCase{"w100_at2", 100, 1, 32, 2, 1, 2, 48, 16},
                             HeaderCase{"w100_at16", 100, 1, 32, 16, 4, 16, 104, 52}),
                         [](const auto& info) { return std::string(info.param.name); });

// A colour count outside 0, 2, 16 and 256 decides nothing itself. A held 32 becomes 24 with no
// table and 608 image bytes. A held 8 stays 8 and takes the count, 5, as clrUsed.
TEST(FrameHeader, AnOtherColourCountKeepsTheHeldBitCountThroughTheLaterSteps) {
  BitmapInfoHeader h;
  h.biBitCount = 32;
  FillFrameHeader(bitmapOf(101, 2), h, 5);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biClrUsed, 0u);
  EXPECT_EQ(h.biSizeImage, 608u);
  h.biBitCount = 8;
  FillFrameHeader(bitmapOf(101, 2), h, 5);
  EXPECT_EQ(h.biBitCount, 8);
  EXPECT_EQ(h.biClrUsed, 5u);
}

// The bitmap's 4 bits per pixel times its 2 planes gives 8.
TEST(FrameHeader, PlanesMultiplyTheBitsAtColourCountZero) {
  BitmapInfoHeader h;
  FillFrameHeader(bitmapOf(4, 1, 4, 2), h, 0);
  EXPECT_EQ(h.biBitCount, 8);
}

// Both blocks are prefilled with a marker so bytes the code under test never writes stay visible.
struct Blocks {
  std::vector<std::uint8_t> header, pixels;
  Blocks(std::size_t headerSize, std::size_t imageSize, std::uint8_t fill = 0xEE)
      : header(headerSize, fill), pixels(imageSize, fill) {}
};

// At 8 bits a 3-pixel row takes 4 bytes. The bottom row fills offsets 0 to 2, byte 3 is padding
// and the top row starts at 4.
TEST(CaptureFrameBits, WritesTheHeaderTheFixedTableAndBottomUpRows) {
  ConversionContext context;
  DeviceBitmap b = bitmapOf(3, 2);
  b.pixels = {0xFF0000, 0x00FF00, 0x0000FF,   // top row
              0x000000, 0xFFFFFF, 0xFF0000};  // bottom row
  Blocks blocks(1064, 8);
  ASSERT_TRUE(CaptureFrameBits(b, {}, blocks.header, blocks.pixels, 256, context));
  const BitmapInfoHeader h = BitmapInfoHeader::readFrom(blocks.header);
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 2);
  EXPECT_EQ(h.biSizeImage, 8u);
  const Palette& fixed = fixedPalette();
  for (std::size_t i = 0; i < 256; ++i) {
    // The table starts right after the 40-byte header, and each entry is stored as blue, green,
    // red, then a zero byte.
    const std::uint8_t* q = blocks.header.data() + 40 + 4 * i;
    ASSERT_EQ((Rgb{q[2], q[1], q[0]}), fixed.entries[i]) << "entry " << i;
    ASSERT_EQ(q[3], 0);
  }
  // Each pixel byte is an index into the fixed palette, so it is compared by the colour it
  // selects.
  auto colourAt = [&](std::size_t offset) { return fixed.entries[blocks.pixels[offset]]; };
  EXPECT_EQ(colourAt(0), (Rgb{0, 0, 0}));  // bottom row first
  EXPECT_EQ(colourAt(1), (Rgb{255, 255, 255}));
  EXPECT_EQ(colourAt(4), (Rgb{255, 0, 0}));  // then the top row
  EXPECT_EQ(colourAt(6), (Rgb{0, 0, 255}));
  EXPECT_EQ(blocks.pixels[3], 0);  // row padding carries no pixel
}

// The check compares the colour an index selects, not the index itself, so any index holding the
// same colour passes.
TEST(CaptureFrameBits, EveryFixedPaletteColourMapsToItself) {
  ConversionContext context;
  const Palette& fixed = fixedPalette();
  DeviceBitmap b = bitmapOf(256, 1);
  for (int i = 0; i < 256; ++i) {
    const Rgb& c = fixed.entries[i];
    b.pixels[i] = static_cast<std::uint32_t>(c.red << 16 | c.green << 8 | c.blue);
  }
  Blocks blocks(1064, 256);
  ASSERT_TRUE(CaptureFrameBits(b, {}, blocks.header, blocks.pixels, 256, context));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(fixed.entries[blocks.pixels[i]], fixed.entries[i]) << i;
}

// The pixels are entries 2, 0 and 1 written as 0xRRGGBB, so an exact match must give those
// indices.
TEST(CaptureFrameBits, WithAPaletteWritesItsColoursAndMapsToThem) {
  ConversionContext context;
  Palette palette;
  palette.count = 3;
  palette.entries[0] = {10, 20, 30};
  palette.entries[1] = {200, 100, 0};
  palette.entries[2] = {0, 250, 250};
  DeviceBitmap b = bitmapOf(3, 1);
  b.pixels = {0x00FAFA, 0x0A141E, 0xC86400};
  Blocks blocks(1064, 4);
  ASSERT_TRUE(CaptureFrameBits(b, {palette}, blocks.header, blocks.pixels, 256, context));
  EXPECT_EQ(blocks.pixels[0], 2);
  EXPECT_EQ(blocks.pixels[1], 0);
  EXPECT_EQ(blocks.pixels[2], 1);
  EXPECT_EQ(blocks.header[40 + 4 * 1 + 2], 200);  // red of entry 1
  EXPECT_EQ(blocks.header[40 + 4 * 3 + 2], 0);    // unused entries are black
}

// After a 100 by 50 capture filled all 5000 bytes, a 33 by 10 capture needs rows of 36 bytes, 360
// in all. Byte 359 is the last row's padding and is zeroed, while byte 360 keeps the refill.
TEST(CaptureFrameBits, ASmallerBitmapRewritesTheHeaderAndOnlyItsImageSize) {
  ConversionContext context;
  Blocks blocks(1064, 5000);
  ASSERT_TRUE(CaptureFrameBits(bitmapOf(100, 50), {}, blocks.header, blocks.pixels, 256, context));
  std::fill(blocks.pixels.begin(), blocks.pixels.end(), 0xEE);
  ASSERT_TRUE(CaptureFrameBits(bitmapOf(33, 10), {}, blocks.header, blocks.pixels, 256, context));
  const BitmapInfoHeader h = BitmapInfoHeader::readFrom(blocks.header);
  EXPECT_EQ(h.biWidth, 33);
  EXPECT_EQ(h.biSizeImage, 360u);
  EXPECT_EQ(blocks.pixels[359], 0);
  EXPECT_EQ(blocks.pixels[360], 0xEE);
}

// The context is reused across both calls. The second block's different fill shows that all 32
// bytes, padding included, are written each time: rows of 5 bytes padded to 8, times 4 rows.
TEST(CaptureFrameBits, TheSameBitmapTwiceGivesTheSameBlocks) {
  ConversionContext context;
  DeviceBitmap b = bitmapOf(5, 4);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) {
    b.pixels[i] = static_cast<std::uint32_t>(i * 0x030507);
  }
  Blocks first(1064, 32), second(1064, 32, 0x11);
  ASSERT_TRUE(CaptureFrameBits(b, {}, first.header, first.pixels, 256, context));
  ASSERT_TRUE(CaptureFrameBits(b, {}, second.header, second.pixels, 256, context));
  EXPECT_EQ(first.header, second.header);
  EXPECT_EQ(first.pixels, second.pixels);
}

// A creation writes the header block once and converts each frame's rows alone into its format:
// the table and the rows must be the ones CaptureFrameBits writes, plain or dithered.
TEST(CaptureFrameBits, WritesWhatTheTableAndTheRowsAloneWrite) {
  // A 7 by 5 bitmap at 8 bits needs rows of 8 bytes, which is 40 pixel bytes.
  DeviceBitmap b = bitmapOf(7, 5);
  for (std::size_t i = 0; i < b.pixels.size(); ++i) {
    b.pixels[i] = static_cast<std::uint32_t>(i * 0x0B0705);
  }
  Palette palette;
  palette.count = 3;
  palette.entries[1] = {200, 100, 0};
  palette.entries[2] = {0, 250, 250};
  // The options are none, a three-entry palette, and the same palette with dithering.
  for (const ConversionOptions& options :
       {ConversionOptions{}, ConversionOptions{palette}, ConversionOptions{palette, true}}) {
    // A fresh context for each option keeps any state left by one conversion out of the next.
    ConversionContext context;
    Blocks captured(1064, 40), apart(1064, 40);
    ASSERT_TRUE(CaptureFrameBits(b, options, captured.header, captured.pixels, 256, context));
    BitmapInfoHeader header;
    FillFrameHeader(b, header, 256);
    header.writeTo(apart.header);
    // The table is written at 8 bits into the bytes after the header, as the 256-colour header
    // asks.
    ASSERT_TRUE(writeColourTable(8, options, std::span(apart.header).subspan(40)));
    ASSERT_TRUE(getDIBRows(context, b, header, 0, header.biHeight, apart.pixels, options));
    EXPECT_EQ(apart.header, captured.header);
    EXPECT_EQ(apart.pixels, captured.pixels);
  }
}

// Each refusal names its reason; the header block may hold the new header, nothing more.
TEST(CaptureFrameBits, RefusesBlocksTooSmallWithoutWritingPastThem) {
  // Each case shrinks one block by a single byte below what it needs (311 of 312, 1063 of 1064, 39
  // of 40), or gives a bitmap or colour count that cannot be converted.
  struct Case {
    const char* name;
    DeviceBitmap bitmap;
    std::int32_t colourCount;
    std::size_t headerSize, imageSize;
    ConversionError error;
    std::string reason;
  };
  // One pixel fewer than width times height.
  DeviceBitmap missingPixels = bitmapOf(101, 3);
  missingPixels.pixels.pop_back();
  for (const Case& c :
       {Case{"pixel block one byte short", bitmapOf(101, 3), 256, 1064, 311,
             ConversionError::NoRoomForRows, "the pixel block cannot hold the rows"},
        Case{"header block without room for the table", bitmapOf(101, 3), 256, 1063, 312,
             ConversionError::NoRoomForTable, "the header block cannot hold the colour table"},
        Case{"header block without room for the header", bitmapOf(101, 3), 256, 39, 312,
             ConversionError::NoRoomForHeader, "the header block cannot hold a header"},
        // An unknown colour count keeps the bit count the block held: here 0xEEEE.
        Case{"a bit count it cannot produce", bitmapOf(101, 3), 5, 1064, 312,
             ConversionError::UnsupportedFormat, "the header asks for an unsupported format"},
        Case{"a bitmap without pixels", bitmapOf(0, 0), 256, 1064, 312, ConversionError::NoPixels,
             "the bitmap has no pixels"},
        Case{"a bitmap short of its pixels", missingPixels, 256, 1064, 312,
             ConversionError::PixelsMissing, "the bitmap's pixels do not match its size"}}) {
    // Guard bytes behind each block show a write past its end.
    std::vector<std::uint8_t> header(c.headerSize + 16, 0xEE), pixels(c.imageSize + 16, 0xEE);
    // Each refusal gets a fresh context so no case depends on the one before.
    ConversionContext context;
    const ConversionResult result =
        CaptureFrameBits(c.bitmap, {}, std::span(header.data(), c.headerSize),
                         std::span(pixels.data(), c.imageSize), c.colourCount, context);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(result.reason(), c.reason) << c.name;
    // No pixel byte, guard bytes included, may change on any refusal.
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](auto v) { return v == 0xEE; }))
        << c.name;
    // Only the first 40 header bytes, or the whole block if it is smaller, may change, so neither
    // the table nor the guard bytes are written on refusal.
    EXPECT_TRUE(std::all_of(
        header.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(c.headerSize, 40)),
        header.end(), [](auto v) { return v == 0xEE; }))
        << c.name;
  }
}

// One 3-pixel row is converted at 2, 16 and 0 colours, with each block sized to one padded row.
TEST(CaptureFrameBits, PacksOneAndFourBitRowsAndWritesTwentyFourBitOnesAsTheyAre) {
  ConversionContext context;
  DeviceBitmap b = bitmapOf(3, 1);
  b.pixels = {0xFFFFFF, 0x000000, 0xFF0000};
  Blocks mono(48, 4);
  ASSERT_TRUE(CaptureFrameBits(b, {}, mono.header, mono.pixels, 2, context));
  // At 1 bit the first pixel takes the highest bit and the row pads to 4 bytes.
  EXPECT_EQ(mono.pixels[0], 0b10000000);  // white, black, and red, which is nearer black
  Blocks sixteen(104, 4);
  ASSERT_TRUE(CaptureFrameBits(b, {}, sixteen.header, sixteen.pixels, 16, context));
  // At 4 bits two pixels share a byte, the first in the high nibble.
  EXPECT_EQ(sixteen.pixels[0], 0xF0);  // white (15), black (0)
  EXPECT_EQ(sixteen.pixels[1], 0x90);  // red (9)
  Blocks full(40, 12);
  ASSERT_TRUE(CaptureFrameBits(b, {}, full.header, full.pixels, 0, context));
  // At 24 bits each pixel is stored as blue, green, red, so red is 0, 0, 255. The 9 bytes pad to
  // 12, and only the first 9 are compared.
  EXPECT_EQ(std::vector<std::uint8_t>(full.pixels.begin(), full.pixels.begin() + 9),
            (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 0, 255}));
}

}  // namespace
}  // namespace quintorel
