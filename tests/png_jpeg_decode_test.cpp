// Decoding PNG and JPEG files: every PNG colour type and depth and the JPEG kinds, written by
// ImageMagick and compared with ffmpeg's reading of the same files; JPEG's EXIF orientations;
// every prefix of a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/jpeg_decoder.h"
#include "platform/messages.h"
#include "platform/png_decoder.h"
#include "tests/support/bmp_fixture.h"
#include "tests/support/exif_fixture.h"
#include "tests/support/expect_error.h"
#include "tests/support/outside_tool.h"
#include "tests/support/png_fixture.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;
using test::runTool;
using test::shellQuote;
using Pixels = std::vector<std::uint32_t>;

const char* const kConvert = "/usr/bin/convert";  // ImageMagick 6 itself, not a stand-in

bool haveTools() { return fs::exists(kConvert) && test::haveTool("ffmpeg"); }

// ffmpeg's reading of `file`, through `filter` when one is given, as 0x00RRGGBB pixels, top row
// first; empty when ffmpeg fails.
Pixels ffmpegPixels(const fs::path& file, const std::string& filter = {}) {
  const std::string vf = filter.empty() ? std::string() : " -vf " + filter;
  const test::ToolResult result = runTool("ffmpeg -v error -i " + shellQuote(file.string()) + vf +
                                          " -f rawvideo -pix_fmt bgra -");
  if (result.status != 0) return {};
  Pixels pixels(result.output.size() / 4);
  const auto* p = reinterpret_cast<const std::uint8_t*>(result.output.data());
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    pixels[i] = std::uint32_t{p[4 * i + 2]} << 16 | std::uint32_t{p[4 * i + 1]} << 8 | p[4 * i];
  }
  return pixels;
}

int channelDifference(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                   static_cast<int>((b >> shift) & 0xFF)));
  }
  return most;
}

// Whether every channel of every pixel is within `tolerance` of ffmpeg's; the first that is
// not, for a readable failure.
::testing::AssertionResult closePixels(const DeviceBitmap& decoded, const Pixels& expected,
                                       int tolerance) {
  const auto count =
      static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
  if (decoded.pixels.size() != count || expected.size() != count) {
    return ::testing::AssertionFailure()
           << "decoded " << decoded.pixels.size() << " pixels for " << decoded.width << " x "
           << decoded.height << ", expected " << expected.size();
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (channelDifference(decoded.pixels[i], expected[i]) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << i % decoded.width << ", " << i / decoded.width << ") is " << std::hex
             << decoded.pixels[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

DeviceBitmap decode(const Bitmap& bitmap) {
  DeviceBitmap out;
  bitmap.decodeInto(out);
  return out;
}

// The source every variant is written from, of an odd size so that every row has a
// part-filled byte and a part-filled chroma block. For PNG, many colours, every channel running
// through low and high bits. For JPEG, colours that change smoothly, as in a photograph: where
// every pixel has another colour, ffmpeg's own inverse transform and chroma upsampling make
// other pixels of the same file than libjpeg-turbo's, by tens.
fs::path sourceIn(const test::TempDir& dir, bool smooth) {
  const fs::path bmp = dir / (smooth ? "smooth.bmp" : "source.bmp");
  if (fs::exists(bmp)) return bmp;
  if (smooth) {
    test::writeBmp24(bmp, 37, 23, [](int x, int y) {
      return static_cast<std::uint32_t>((6 * x + 20) << 16 | (10 * y + 8) << 8 | (3 * (x + y)));
    });
  } else {
    test::writeBmp24(bmp, 37, 23, [](int x, int y) {
      return static_cast<std::uint32_t>((7 * x + 3 * y) % 256 << 16 | (11 * y + x) % 256 << 8 |
                                        (5 * x * y) % 256);
    });
  }
  return bmp;
}

// Writes `name` from the source with ImageMagick's `options`, which end in the output format
// ("PNG:") that prefixes the name; false when it failed.
bool written(const test::TempDir& dir, const std::string& options, const std::string& name) {
  const bool jpeg = name.ends_with(".jpg");
  return runTool(std::string(kConvert) + " " + shellQuote(sourceIn(dir, jpeg).string()) + " " +
                 options + shellQuote((dir / name).string()))
             .status == 0;
}

struct PngVariant {
  const char* name;
  const char* options;  // ImageMagick's, the output format last
  int colourType;
  int bitDepth;
  bool trns = false;  // the file holds a tRNS chunk
  bool interlaced = false;
  // ffmpeg rounds 16-bit RGB to 8 bits through a 15-bit step, now and then one off the nearest
  // 256th that its grey and we give.
  int tolerance = 0;
};

// An alpha channel falling across the picture; a few colours, that ImageMagick writes indexed.
#define ALPHA "-alpha set -channel A -fx i/w +channel "
#define TWO_COLOURS "-channel GB -evaluate set 0 +channel -channel R -threshold 50% +channel "
#define FOUR_COLOURS "-channel B -evaluate set 0 +channel -channel RG -threshold 50% +channel "
#define GREY(depth) \
  "-colorspace Gray -define png:color-type=0 -define png:bit-depth=" #depth " PNG:"
const PngVariant kPngVariants[] = {
    {"grey1", GREY(1), 0, 1},
    {"grey2", GREY(2), 0, 2},
    {"grey4", GREY(4), 0, 4},
    {"grey8", GREY(8), 0, 8},
    {"grey16", GREY(16), 0, 16},
    {"grey_alpha8", "-colorspace Gray " ALPHA "-define png:color-type=4 PNG:", 4, 8},
    {"grey_alpha16",
     "-colorspace Gray " ALPHA "-define png:color-type=4 -define png:bit-depth=16 PNG:", 4, 16},
    {"rgb8", "-define png:color-type=2 -define png:bit-depth=8 PNG:", 2, 8},
    {"rgb8_trns", "-transparent black -define png:color-type=2 -define png:bit-depth=8 PNG:", 2, 8,
     true},
    {"rgb16", "-define png:color-type=2 -define png:bit-depth=16 PNG:", 2, 16, false, false, 1},
    {"rgba8", ALPHA "-define png:color-type=6 -define png:bit-depth=8 PNG:", 6, 8},
    {"rgba16", ALPHA "-define png:color-type=6 -define png:bit-depth=16 PNG:", 6, 16, false, false,
     1},
    {"palette2", TWO_COLOURS "-type Palette PNG:", 3, 2},
    {"palette2_trns", TWO_COLOURS "-transparent black -type PaletteAlpha PNG:", 3, 2, true},
    {"palette4", "-posterize 2 -type Palette PNG:", 3, 4},
    {"palette4_trns", "-posterize 2 -transparent black -type PaletteAlpha PNG:", 3, 4, true},
    {"palette8", "-colors 200 -type Palette PNG:", 3, 8},
    {"palette8_trns", ALPHA "-colors 100 PNG8:", 3, 8, true},
    {"rgb8_interlaced", "-interlace PNG -define png:color-type=2 PNG:", 2, 8, false, true},
    {"palette4_interlaced", "-posterize 2 -interlace PNG -type Palette PNG:", 3, 4, false, true},
};
#undef ALPHA
#undef TWO_COLOURS
#undef FOUR_COLOURS
#undef GREY

class PngFromImageMagick : public ::testing::TestWithParam<PngVariant> {};

TEST_P(PngFromImageMagick, DecodesAsFfmpegReadsIt) {
  const PngVariant& variant = GetParam();
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  const test::TempDir dir;
  ASSERT_TRUE(written(dir, variant.options, "picture.png"));
  const std::vector<std::uint8_t> bytes = test::readFile(dir / "picture.png");
  // Make sure ImageMagick wrote the kind this case is about.
  const PngHeader header = checkPngHeader(bytes);
  EXPECT_EQ(header.colourType, variant.colourType);
  EXPECT_EQ(header.bitDepth, variant.bitDepth);
  EXPECT_EQ(header.interlaced, variant.interlaced);
  const std::string chunks(bytes.begin(), bytes.end());
  EXPECT_EQ(chunks.find("tRNS") != std::string::npos, variant.trns);

  // Whatever the file is called.
  fs::rename(dir / "picture.png", dir / "picture.bmp");
  const Bitmap bitmap = Bitmap::loadFromFile(dir.path(), "picture.bmp");
  EXPECT_EQ(bitmap.width(), 37);
  EXPECT_EQ(bitmap.height(), 23);
  const DeviceBitmap decoded = decode(bitmap);
  EXPECT_TRUE(closePixels(decoded, ffmpegPixels(dir / "picture.bmp"), variant.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Kinds, PngFromImageMagick, ::testing::ValuesIn(kPngVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// ImageMagick 6 writes two colours with 2-bit indices: 1-bit indexed pictures are put together
// by hand, with and without transparency, and read by ffmpeg.
TEST(PngBuiltByHand, OneBitIndexedPicturesDecodeAsFfmpegReadsThem) {
  if (!test::haveTool("ffmpeg")) GTEST_SKIP() << "ffmpeg is missing";
  const test::TempDir dir;
  test::IndexedPng picture{.width = 37,
                           .height = 23,
                           .bitDepth = 1,
                           .palette = {{0x12, 0x34, 0x56}, {0xFE, 0xDC, 0xBA}},
                           .alphas = {},
                           .indices = {}};
  for (int i = 0; i < 37 * 23; ++i)
    picture.indices.push_back(static_cast<std::uint8_t>(i % 3 == 0));
  for (const std::vector<std::uint8_t>& alphas :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x00}}) {
    picture.alphas = alphas;
    test::writeFile(dir / "indexed.png", test::makeIndexedPng(picture));
    const Bitmap bitmap = Bitmap::loadFromFile(dir.path(), "indexed.png");
    const DeviceBitmap decoded = decode(bitmap);
    EXPECT_EQ(decoded.pixel(0, 0), 0xFEDCBAu);
    EXPECT_EQ(decoded.pixel(1, 0), 0x123456u);
    EXPECT_TRUE(closePixels(decoded, ffmpegPixels(dir / "indexed.png"), 0))
        << (alphas.empty() ? "opaque" : "with tRNS");
  }
}

struct JpegVariant {
  const char* name;
  const char* options;  // ImageMagick's, the output format last
  int components;
  // ffmpeg decodes JPEG with its own inverse transform, chroma upsampling (4:2:0) and CMYK
  // arithmetic, not libjpeg-turbo's: the most any channel differs on the smooth source.
  int tolerance;
};

const JpegVariant kJpegVariants[] = {
    {"grey", "-colorspace Gray JPEG:", 1, 1},
    {"ycbcr420", "-sampling-factor 4:2:0 -quality 90 JPEG:", 3, 7},
    {"ycbcr444", "-sampling-factor 4:4:4 -quality 90 JPEG:", 3, 2},
    {"progressive", "-interlace JPEG -sampling-factor 4:4:4 -quality 90 JPEG:", 3, 2},
    {"progressive420", "-interlace JPEG -sampling-factor 4:2:0 -quality 90 JPEG:", 3, 7},
    {"cmyk", "-colorspace CMYK -quality 90 JPEG:", 4, 4},
};

class JpegFromImageMagick : public ::testing::TestWithParam<JpegVariant> {};

TEST_P(JpegFromImageMagick, DecodesAsFfmpegReadsIt) {
  const JpegVariant& variant = GetParam();
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  const test::TempDir dir;
  ASSERT_TRUE(written(dir, variant.options, "picture.jpg"));
  const JpegHeader header = checkJpegHeader(test::readFile(dir / "picture.jpg"));
  EXPECT_EQ(header.components, variant.components);

  const Bitmap bitmap = Bitmap::loadFromFile(dir.path(), "picture.jpg");
  EXPECT_EQ(bitmap.width(), 37);
  EXPECT_EQ(bitmap.height(), 23);
  const DeviceBitmap decoded = decode(bitmap);
  EXPECT_TRUE(closePixels(decoded, ffmpegPixels(dir / "picture.jpg"), variant.tolerance));
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegFromImageMagick, ::testing::ValuesIn(kJpegVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// What each EXIF orientation shows, as ffmpeg's filters turn the stored picture.
struct OrientationCase {
  int orientation;
  const char* filter;
  bool bigEndian;  // the Exif block's byte order; cameras write either
};

const OrientationCase kOrientations[] = {
    {1, "", true},
    {2, "hflip", false},
    {3, "hflip,vflip", true},
    {4, "vflip", false},
    {5, "transpose=cclock_flip", true},
    {6, "transpose=clock", false},
    {7, "transpose=clock_flip", true},
    {8, "transpose=cclock", false},
};

class JpegOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(JpegOrientation, ShowsThePictureTurnedAsItsExifSays) {
  const OrientationCase& c = GetParam();
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  const test::TempDir dir;
  ASSERT_TRUE(written(dir, "-sampling-factor 4:4:4 -quality 95 JPEG:", "stored.jpg"));
  test::writeFile(dir / "turned.jpg", test::withExifOrientation(test::readFile(dir / "stored.jpg"),
                                                                c.orientation, c.bigEndian));

  const Bitmap bitmap = Bitmap::loadFromFile(dir.path(), "turned.jpg");
  const bool sidesSwapped = c.orientation >= 5;
  EXPECT_EQ(bitmap.width(), sidesSwapped ? 23 : 37);
  EXPECT_EQ(bitmap.height(), sidesSwapped ? 37 : 23);
  const DeviceBitmap decoded = decode(bitmap);
  EXPECT_EQ(decoded.width, bitmap.width());
  EXPECT_EQ(decoded.height, bitmap.height());
  EXPECT_TRUE(closePixels(decoded, ffmpegPixels(dir / "stored.jpg", c.filter), 3));
}

INSTANTIATE_TEST_SUITE_P(Exif, JpegOrientation, ::testing::ValuesIn(kOrientations),
                         [](const auto& info) { return std::to_string(info.param.orientation); });

// Where the last image data chunk of a PNG file ends: what follows only describes the picture.
std::size_t pngRowsEnd(const std::vector<std::uint8_t>& png) {
  const std::string chunks(png.begin(), png.end());
  const std::size_t type = chunks.rfind("IDAT");
  const std::size_t length = std::size_t{png[type - 4]} << 24 | std::size_t{png[type - 3]} << 16 |
                             std::size_t{png[type - 2]} << 8 | png[type - 1];
  return type + 4 + length + 4;
}

// Any prefix of a file is refused when it is loaded (too short for its header) or when it is
// decoded, with the message that names it, or holds every pixel; never a crash or a read past
// its end (the sanitizer builds run this too).
TEST(PngJpegCutShort, EveryPrefixDecodesWholeOrFailsWithItsMessage) {
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  const test::TempDir dir;
  for (const auto& [name, options] :
       {std::pair{"cut.png", "-define png:color-type=2 PNG:"},
        std::pair{"cut-interlaced.png", "-posterize 2 -interlace PNG -type Palette PNG:"},
        std::pair{"cut.jpg", "-sampling-factor 4:2:0 -quality 90 JPEG:"},
        std::pair{"cut-progressive.jpg", "-interlace JPEG -quality 90 JPEG:"}}) {
    ASSERT_TRUE(written(dir, options, name));
    // The JPEG files are turned, so that the Exif block is cut short too.
    const bool jpeg = std::string(name).ends_with(".jpg");
    const std::vector<std::uint8_t> bytes =
        jpeg ? test::withExifOrientation(test::readFile(dir / name), 6)
             : test::readFile(dir / name);
    const DeviceBitmap whole = decode(Bitmap::loadFromBytes(bytes, name));
    ASSERT_EQ(whole.width, jpeg ? 23 : 37);
    const std::string decodeError = "Could not decode picture " + std::string(name) + ": ";
    // A JPEG file is damaged without its end marker; a PNG file needs its image data chunks
    // and their checksums.
    const std::size_t pixelsEnd = jpeg ? bytes.size() : pngRowsEnd(bytes);
    DeviceBitmap out;
    for (std::size_t length = 0; length < bytes.size(); ++length) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(length) + " of " +
                   std::to_string(bytes.size()) + " bytes");
      Bitmap cutShort;
      const std::string loadError = test::errorFrom(
          [&] { cutShort = Bitmap::loadFromBytes(std::span(bytes).first(length), name); });
      if (loadError != "(no error)") {
        ASSERT_TRUE(loadError == messages::kStreamRead || loadError == messages::kInvalidBitmap)
            << loadError;
        continue;
      }
      const std::string error = test::errorFrom([&] { cutShort.decodeInto(out); });
      if (error == "(no error)") {
        ASSERT_GE(length, pixelsEnd);
        ASSERT_TRUE(closePixels(out, whole.pixels, 0));
      } else {
        ASSERT_TRUE(error.starts_with(decodeError) || length == 0) << error;
        ASSERT_EQ(out.width, 0);
      }
    }
  }
}

// Adding checks a PNG's image header and a JPEG's markers up to the frame header; what they
// refuse keeps the message every other file that is no picture gets.
TEST(PngJpegHeaders, FilesThatAreNoPictureOfAKnownKindAreRefusedWhenAdded) {
  const auto png = [](std::uint32_t width, std::uint8_t depth, std::uint8_t colourType) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                      0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (int shift = 24; shift >= 0; shift -= 8)
      file.push_back(static_cast<std::uint8_t>(width >> shift));
    file.insert(file.end(), {0, 0, 0, 1, depth, colourType, 0, 0, 0, 0, 0, 0, 0});
    return file;
  };
  // Start of image, a frame header (precision, height, width, components), a scan.
  const auto jpeg = [](std::uint8_t marker, std::uint8_t precision, std::uint8_t components) {
    return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, marker,     0,    8,    precision, 0,
                                     1,    0,    1,    components, 0xFF, 0xDA, 0,         2};
  };
  const std::string text = "frame list\nframe01.png\nframe02.png\n";
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
  };
  const Case cases[] = {
      {"text", {text.begin(), text.end()}},
      {"png colour type 5", png(1, 8, 5)},
      {"png grey of 3 bits", png(1, 3, 0)},
      {"png rgb of 4 bits", png(1, 4, 2)},
      {"png palette of 16 bits", png(1, 16, 3)},
      {"png zero width", png(0, 8, 2)},
      {"png width past 2^31", png(0x80000000u, 8, 2)},
      {"jpeg 12-bit samples", jpeg(0xC0, 12, 3)},
      {"jpeg two components", jpeg(0xC0, 8, 2)},
      {"jpeg lossless", jpeg(0xC3, 8, 3)},
      {"jpeg scan before any frame header",
       {0xFF, 0xD8, 0xFF, 0xDA, 0, 2, 0xFF, 0xD9, 0, 0, 0, 0, 0, 0}},
      {"jpeg segment past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_ERROR(Bitmap::loadFromBytes(c.file, c.name), std::string(messages::kInvalidBitmap));
  }
  // The same headers with a size and kind allowed pass, only to fail when decoded.
  DeviceBitmap out;
  const Bitmap header = Bitmap::loadFromBytes(png(1, 8, 2), "header.png");
  EXPECT_EQ(header.width(), 1);
  EXPECT_TRUE(test::errorFrom([&] {
                header.decodeInto(out);
              }).starts_with("Could not decode picture header.png: "));
  const Bitmap frame = Bitmap::loadFromBytes(jpeg(0xC2, 8, 3), "frame.jpg");
  EXPECT_EQ(frame.height(), 1);
  EXPECT_TRUE(test::errorFrom([&] {
                frame.decodeInto(out);
              }).starts_with("Could not decode picture frame.jpg: "));
}

TEST(PngJpegDamage, DamagedDataFailsTheDecodingNamingTheFile) {
  if (!haveTools()) GTEST_SKIP() << "ffmpeg or /usr/bin/convert is missing";
  const test::TempDir dir;
  ASSERT_TRUE(written(dir, "PNG:", "a.png"));
  ASSERT_TRUE(written(dir, "-quality 90 JPEG:", "a.jpg"));
  std::vector<std::uint8_t> png = test::readFile(dir / "a.png");
  std::vector<std::uint8_t> jpeg = test::readFile(dir / "a.jpg");
  // A byte of the compressed rows changed: the chunk's checksum no longer holds. In the JPEG,
  // a marker in the middle of the scan's data.
  png[pngRowsEnd(png) - 20] ^= 0x55;
  jpeg[jpeg.size() - 40] = 0xFF;
  jpeg[jpeg.size() - 39] = 0xD9;
  DeviceBitmap out;
  for (const auto& [name, file] : {std::pair{"a.png", &png}, std::pair{"a.jpg", &jpeg}}) {
    const Bitmap bitmap = Bitmap::loadFromBytes(*file, name);
    const std::string error = test::errorFrom([&] { bitmap.decodeInto(out); });
    EXPECT_TRUE(error.starts_with("Could not decode picture " + std::string(name) + ": "))
        << name << ": " << error;
  }
}

}  // namespace
}  // namespace quintorel
