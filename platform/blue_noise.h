// A tile of blue noise: thresholds whose differences from their neighbours are as large as can
// be, so that a pattern made with them has no clumps and no visible grain of its own.
#pragma once

#include <cstdint>

namespace quintorel {

// Each of 0 to 255 appears 16 times; the tile repeats without seams.
extern const std::uint8_t kBlueNoise[64][64];

}  // namespace quintorel
