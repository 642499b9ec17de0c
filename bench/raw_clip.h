// The frames of one of our clips, read for the RLE8 benchmarks: the stream format's size and
// every sample of the first RIFF part, raw or coded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

using Bytes = std::vector<std::uint8_t>;

inline std::uint32_t get32(const Bytes& b, std::size_t at) {
  if (at + 4 > b.size()) throw std::runtime_error("cut file");
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline std::string id(const Bytes& b, std::size_t at) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), 4);
}

struct Clip {
  int width = 0;
  int height = 0;
  std::vector<Bytes> samples;
};

// Walks the first RIFF part's chunks: strf for the size, movi for the samples.
inline void walk(const Bytes& file, std::size_t begin, std::size_t end, Clip& clip) {
  for (std::size_t at = begin; at + 8 <= end;) {
    const std::string name = id(file, at);
    const std::uint32_t size = get32(file, at + 4);
    if (name == "LIST" || name == "RIFF") {
      walk(file, at + 12, at + 8 + size, clip);
    } else if (name == "strf") {
      clip.width = static_cast<int>(get32(file, at + 12));
      clip.height = static_cast<int>(get32(file, at + 16));
    } else if (name == "00db" || name == "00dc") {
      clip.samples.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                file.begin() + static_cast<std::ptrdiff_t>(at + 8 + size));
    }
    at += 8 + size + (size & 1);
  }
}

inline Clip readClip(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), {}};
  Clip clip;
  walk(file, 0, file.size(), clip);
  return clip;
}

}  // namespace bench
