// Indexed pictures passed through: frames that already are 8-bit pictures (or fewer bits) under
// one shared colour table keep that table, in its order, and every pixel its index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "composition/work_progress.h"
#include "platform/bitmap.h"
#include "platform/bitmap_info_header.h"
#include "platform/device_bitmap.h"
#include "platform/palette.h"

namespace quintorel {

// The colour table all `pictures` carry, all 256 entries (those past a picture's own table
// black), when every one is an indexed picture of the same size as the first and all tables
// are the same; nothing otherwise, and for any picture that cannot be read: its error is the
// checks' to tell. Reads each picture's header and table, not its rows.
std::optional<Palette> sharedColourTable(const std::vector<Bitmap>& pictures,
                                         const WorkProgress* progress);

// True when both give the same 256 entries, those past a palette's count taken as black.
bool sameTable(const Palette& a, const Palette& b);

// Decodes `picture`'s indices into `frame` and writes them as the rows of `format` (8 bits,
// bottom-up, padded to 4 bytes) into `rows`. False, writing nothing, when the picture is no
// longer an indexed one under `table` or its size is not the format's.
[[nodiscard]] bool indexRows(const Bitmap& picture, const Palette& table,
                             const BitmapInfoHeader& format, DeviceBitmap& frame,
                             ReadBuffer& buffer, std::span<std::uint8_t> rows);

}  // namespace quintorel
