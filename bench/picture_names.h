// The picture files of a benchmark's folder of frames.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quintorel::bench {

// The names of the BMP, PNG and JPEG files in `dir`, sorted: the frames in their order.
inline std::vector<std::string> pictureNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::filesystem::path kind = e.path().extension();
    if (kind == ".bmp" || kind == ".png" || kind == ".jpg") {
      names.push_back(e.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace quintorel::bench
