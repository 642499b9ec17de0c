// Reading and writing little-endian fields in byte buffers, as BMP and RIFF store them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quintorel::le {

// Low byte first, so the bytes 0x34 0x12 read as 0x1234; the caller must have two readable bytes
// at `p`.
inline std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to 32 bits before its shift, so a top byte of 0x80 or more shifted by 24
// cannot overflow an int.
inline std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// The conversion wraps, so the bytes FF FF FF FF give -1.
inline std::int32_t getSigned32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(get32(p));
}

// Each writer stores the low byte first, keeping the low 8 bits of every shift.
inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace quintorel::le
