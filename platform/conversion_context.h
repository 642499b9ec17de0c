// What conversions to 8 bits or fewer keep from one call to the next on one thread.
#pragma once

#include <memory>

#include "platform/blue_noise_dither.h"
#include "platform/colour_map.h"
#include "platform/palette.h"

namespace quintorel {

// The nearest-colour map of the table last mapped through: building one costs far more than
// converting one bitmap, and it serves every later conversion under the same colours. Whoever
// runs conversions keeps one context per thread and hands it to each call; the map changes as
// it is used, so a context is never used by two threads at once.
class ConversionContext {
 public:
  // The map for `table`: the one kept when it was built for the same colours, else a new one,
  // kept in its place.
  ColourMap& mapFor(const Palette& table) {
    if (!map_ || !samePalette(map_->palette(), table)) map_ = std::make_unique<ColourMap>(table);
    return *map_;
  }
  // The same for dithering under `table`.
  BlueNoiseDither& ditherFor(const Palette& table) {
    if (!dither_ || !samePalette(dither_->palette(), table)) {
      dither_ = std::make_unique<BlueNoiseDither>(table);
    }
    return *dither_;
  }

 private:
  std::unique_ptr<ColourMap> map_;
  std::unique_ptr<BlueNoiseDither> dither_;
};

}  // namespace quintorel
