// Replays the fuzzer's seed corpus and every input it found trouble with through the same path
// as the fuzz target: load, decode, convert to an eight-bit frame. In the sanitizer build this
// also checks that none of them reads outside its bytes or leaks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz/frame_from_bytes.h"
#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"

namespace quintorel {
namespace {

namespace fs = std::filesystem;

// The files in `directory`, sorted. A directory that is missing or empty fails the test: the
// replay would otherwise pass having checked nothing.
std::vector<fs::path> inputsIn(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path());
  }
  EXPECT_FALSE(error) << directory << ": " << error.message();
  EXPECT_FALSE(files.empty()) << "no inputs in " << directory;
  std::sort(files.begin(), files.end());
  return files;
}

// What happened to one input: "converted", the message it was refused with, or what broke.
std::string outcome(const fs::path& file) {
  // An exact-size copy on the heap, so that AddressSanitizer sees a read one byte too far.
  const std::vector<std::uint8_t> bytes = test::readFile(file);
  std::string broken;
  const std::string refusal = test::errorFrom([&] { broken = fuzz::frameFromBytes(bytes); });
  if (refusal != "(no error)") return refusal;
  return broken.empty() ? "converted" : "broken promise: " + broken;
}

TEST(FuzzSeeds, EveryVariantOfTheSeedCorpusConverts) {
  for (const fs::path& seed : inputsIn(fs::path(QUINTOREL_SOURCE_DIR) / "fuzz" / "corpus")) {
    EXPECT_EQ(outcome(seed), "converted") << seed.filename();
  }
}

// Each file is named after what it exercised; it must be refused with a message or converted,
// never crash, hang or break a promise.
TEST(FuzzFindings, AreRefusedWithAMessageOrConverted) {
  const fs::path findings = fs::path(QUINTOREL_SOURCE_DIR) / "tests" / "data" / "fuzz";
  for (const fs::path& finding : inputsIn(findings)) {
    const std::string result = outcome(finding);
    EXPECT_TRUE(
        result == "converted" || result.rfind("Could not decode picture fuzz.bmp: ", 0) == 0 ||
        result.rfind("ﾋﾞｯﾄﾏｯﾌﾟｲﾒｰｼﾞが不正です", 0) == 0 || result == "ｽﾄﾘｰﾑからの読み込みｴﾗｰ")
        << finding.filename() << ": " << result;
  }
}

}  // namespace
}  // namespace quintorel
