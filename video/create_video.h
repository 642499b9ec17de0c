// Writing the whole composition list as one AVI clip of eight-bit key frames.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "composition/composition_list.h"
#include "composition/work_progress.h"
#include "platform/avi_file.h"
#include "platform/palette.h"

namespace quintorel {

struct CreationSettings {
  std::int32_t rate = 10;  // frames per second; brought into 1 .. 120
  bool dither = false;     // blue noise dithering instead of plain nearest-colour mapping
  // Frames coded as BI_RLE8 instead of raw; then a whole picture (a key frame) every
  // `keyInterval` frames, and between them only what changed from the frame before.
  bool rle = false;
  std::int32_t keyInterval = 1;
  // The clip's colour table as the user gave it, in its order, every frame mapped to it; a
  // list of indexed pictures under this very table keeps its indices.
  std::optional<Palette> palette;
  // A transparent key colour with an entry of its own (KeyColour): `keyColour` (0xRRGGBB), or
  // without it the colour of entry 0's top-left pixel.
  bool transparent = false;
  std::optional<std::uint32_t> keyColour;
  // Windows' 20 static colours at entries 0-9 and 246-255, the clip's others at 10-245.
  bool systemColours = false;
  // Told of each frame checked and each frame written; a cancellation ends the creation with
  // Cancelled, leaving the target as it was.
  WorkProgress* progress = nullptr;
  // Bytes of PNG and JPEG pictures decoded while checking that may be kept to be written
  // without decoding them again; unset, decodedFramesBudget().
  std::optional<std::uint64_t> decodedFrameMemory;
  AviFileOptions file;  // where the writer's system calls go, and its RIFF size limit
};

// Writes every entry of `list`, in order, as one key frame of `target`. Refuses the list
// before any file is touched when it is empty, or when an entry is an empty picture, cannot be
// decoded, or differs in size from entry 0. An existing file at `target` is replaced only when
// the whole clip has been written; on any failure it stays as it was and nothing is left
// behind. Throws Error with the message to show, or Cancelled.
void createVideo(const CompositionList& list, const std::filesystem::path& target,
                 const CreationSettings& settings);

}  // namespace quintorel
