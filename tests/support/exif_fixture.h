// JPEG files with an EXIF orientation, which none of the tools here writes: the Exif block is
// put in by hand behind the start of image.
#pragma once

#include <cstdint>
#include <vector>

namespace quintorel::test {

// `jpeg` with an APP1 Exif block stating `orientation` (1 to 8) as its first segment.
// `bigEndian` chooses the TIFF byte order ("MM" or "II"), as cameras write either.
std::vector<std::uint8_t> withExifOrientation(const std::vector<std::uint8_t>& jpeg,
                                              int orientation, bool bigEndian = true);

}  // namespace quintorel::test
