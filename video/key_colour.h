// A transparent key colour: an entry of the clip's table that holds it exactly and that a
// pixel is mapped to if and only if its colour is the key colour or it is transparent, so that
// Windows' Animation control in transparent mode shows the window through exactly those pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/device_bitmap.h"
#include "platform/palette.h"

namespace quintorel {

class KeyColour {
 public:
  // The key `rgb` (0xRRGGBB) in `table`: its entry is the static colour's when the table holds
  // the static colours and the key is one of them, else the first entry holding it. Every
  // other entry of the same colour is moved off it by one step of blue, so that the key has an
  // entry of its own. Nothing when the table does not hold the key.
  static std::optional<KeyColour> in(Palette& table, std::uint32_t rgb, bool withStatics);

  std::uint32_t rgb() const { return rgb_; }
  std::uint8_t entry() const { return entry_; }
  // The table every other pixel is mapped through: the clip's without the key's entry.
  const Palette& others() const { return others_; }

  // Marks the key pixels of `frame` (those of the key colour and those marked transparent) in
  // `mask` and gives them the colour of their nearest other
  // entry, so that mapping and diffusing the other pixels neither takes nor spreads anything
  // from the key colour.
  void takeKeyPixels(DeviceBitmap& frame, std::vector<std::uint8_t>& mask) const;
  // Turns the indices of `rows` (8 bits, bottom-up, `stride` bytes a row), mapped through
  // others(), into the clip table's, and puts the pixels `mask` marks on the key's entry.
  void putKeyPixels(const std::vector<std::uint8_t>& mask, std::int32_t width, std::int32_t height,
                    std::size_t stride, std::span<std::uint8_t> rows) const;

 private:
  std::uint32_t rgb_ = 0;
  std::uint8_t entry_ = 0;
  Palette others_;
  Rgb standIn_;
};

}  // namespace quintorel
