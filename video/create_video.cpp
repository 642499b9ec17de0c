// The creation of an AVI clip from the composition list.
#include "video/create_video.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/bitmap_info_header.h"
#include "platform/conversion_context.h"
#include "platform/device_bitmap.h"
#include "platform/dib_conversion.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "video/clip_palette.h"
#include "video/decoded_frames.h"
#include "video/frame_header.h"
#include "video/frames_in_order.h"
#include "video/indexed_pictures.h"
#include "video/key_colour.h"
#include "video/previous_frames.h"
#include "video/rle8_stream.h"
#include "video/static_colours.h"

namespace quintorel {

namespace {

constexpr std::int32_t kColourCount = 256;

Message describeEntry(const CompositionList& list, int index) {
  return Message::of(MessageId::EntryName, std::to_string(index + 1), list.text(index));
}

void giveUpWhenCancelled(const WorkProgress* progress) {
  if (progress && progress->cancelled()) throw Cancelled();
}

// The list's pictures, taken on the calling thread: the frame threads see only these copies,
// never the list (which may be a window's).
std::vector<Bitmap> picturesOf(const CompositionList& list) {
  std::vector<Bitmap> pictures;
  // The list-index error of an empty list comes before anything else.
  pictures.push_back(list.object(0));
  pictures.reserve(static_cast<std::size_t>(list.count()));
  for (int i = 1; i < list.count(); ++i) pictures.push_back(list.object(i));
  return pictures;
}

bool fitsFirst(const std::vector<Bitmap>& pictures, std::size_t i) {
  const Bitmap& picture = pictures[i];
  return !picture.empty() && picture.width() == pictures[0].width() &&
         picture.height() == pictures[0].height();
}

// What a picture must be before it is decoded; entry 0 sets the size of the clip.
void checkEntry(const CompositionList& list, const std::vector<Bitmap>& pictures, int i) {
  const Bitmap& picture = pictures[static_cast<std::size_t>(i)];
  const Bitmap& first = pictures[0];
  if (picture.empty()) {
    throw Error(Message::of(MessageId::EntryIsEmpty, describeEntry(list, i)));
  }
  if (!fitsFirst(pictures, static_cast<std::size_t>(i))) {
    throw Error(Message::of(MessageId::EntryHasOtherSize, describeEntry(list, i),
                            std::to_string(picture.width()), std::to_string(picture.height()),
                            describeEntry(list, 0), std::to_string(first.width()),
                            std::to_string(first.height())));
  }
}

// What each frame thread keeps from frame to frame, and from the checking pass to the writing
// one: fresh memory costs more to touch than a frame costs to make, and a colour map far more.
struct FrameWorker {
  DeviceBitmap frame;
  ReadBuffer file;
  ConversionContext conversion;
  Rle8Coder coder;
  std::vector<std::uint8_t> keyPixels;  // with a key colour: which pixels of the frame hold it
};

// Each worker holds a decoded frame, the file it came from and two converted frames: about ten
// bytes a pixel. Threads beyond the first are only worth that memory while it stays modest.
std::size_t workersFor(const Bitmap& first) {
  constexpr std::uint64_t kBytesPerPixel = 10;
  constexpr std::uint64_t kBudget = std::uint64_t{256} << 20;
  const std::uint64_t perWorker = kBytesPerPixel *
                                  static_cast<std::uint64_t>(std::max(first.width(), 1)) *
                                  static_cast<std::uint64_t>(std::max(first.height(), 1));
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(
      kBudget / perWorker, 1, static_cast<std::uint64_t>(frameThreads())));
}

// Everything that would make a clip wrong or the writer overrun is found here, before the
// target is touched, and the pictures decoded on the way give the clip its one palette. The
// stream format carries a single colour table, entry 0's, and every frame is read with it: a
// table made per frame would mis-colour all later frames, and a fixed one fits no photograph.
// Entry 0 is decoded whole into `firstFrame`, for the writing pass to describe the stream by and
// to write without decoding it again; other PNG and JPEG pictures go to `kept` while it has room.
ClipPalette checkAndGatherColours(const CompositionList& list, const std::vector<Bitmap>& pictures,
                                  std::span<FrameWorker> workers, DeviceBitmap& firstFrame,
                                  DecodedFrames* kept, WorkProgress* progress) {
  ClipPalette colours;
  // Looking for a clip's own colours ends with its 257th; the threads are told.
  std::atomic<bool> wantDistinct = true;
  forFramesInOrder<ClipPalette::FrameColours>(
      static_cast<int>(pictures.size()), workers,
      [&](int i, FrameWorker& worker, ClipPalette::FrameColours& gathered) {
        const auto at = static_cast<std::size_t>(i);
        // A picture the checks refuse is left alone: its refusal is the error to show.
        if (!fitsFirst(pictures, at)) return;
        const Bitmap& picture = pictures[at];
        // Once the clip is known to have many colours, only the rows sampled for the histogram
        // are wanted, but for entry 0, kept whole; every check of the picture is made all the
        // same.
        const bool distinct = wantDistinct.load(std::memory_order_relaxed);
        RowSelection rows;
        if (!distinct && i != 0) {
          rows = ClipPalette::sampledRows(picture.width(), picture.height(), at + 1);
        }
        DeviceBitmap& frame = i == 0 ? firstFrame : worker.frame;
        picture.decodeInto(frame, worker.file, rows);
        ClipPalette::gather(frame, at + 1, distinct, gathered);
        // A BMP's rows cost little more to decode than to keep, and are often only sampled.
        if (kept && i != 0 && picture.format() != PictureFormat::Bmp) kept->keep(at, frame);
      },
      [&](int i, const ClipPalette::FrameColours& gathered) {
        giveUpWhenCancelled(progress);
        checkEntry(list, pictures, i);
        colours.add(gathered);
        if (!colours.exact()) wantDistinct.store(false, std::memory_order_relaxed);
        if (progress) {
          progress->advanced(WorkStage::Checking, i + 1, static_cast<int>(pictures.size()));
        }
      });
  return colours;
}

// The clip's table: the shared one of indexed pictures, the user's, or one chosen from the
// clip's colours around the entries the options reserve; and the key colour's entry in it.
Palette clipTable(const CreationSettings& settings, const std::optional<Palette>& shared,
                  const ClipPalette& colours, const DeviceBitmap& firstFrame,
                  std::optional<KeyColour>& key) {
  if (shared) return *shared;
  const std::uint32_t keyRgb = settings.keyColour.value_or(firstFrame.pixel(0, 0)) & 0xFFFFFF;
  Palette table;
  if (settings.palette) {
    table = *settings.palette;
    if (settings.systemColours && !holdsStaticColours(table)) {
      throw Error(Message::of(MessageId::PaletteWithoutStaticColours));
    }
  } else {
    std::vector<Rgb> fixed;
    if (settings.systemColours) fixed.assign(staticColours().begin(), staticColours().end());
    if (settings.transparent) {
      fixed.push_back({static_cast<std::uint8_t>(keyRgb >> 16),
                       static_cast<std::uint8_t>(keyRgb >> 8), static_cast<std::uint8_t>(keyRgb)});
    }
    table = fixed.empty() ? colours.palette() : colours.palette(fixed);
    if (settings.systemColours) table = withStaticColours(table);
  }
  if (settings.transparent) {
    key = KeyColour::in(table, keyRgb, settings.systemColours);
    if (!key) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(keyRgb));
      throw Error(Message::of(MessageId::KeyColourNotInPalette, std::string(hex)));
    }
  }
  return table;
}

// The file options with the finishing steps told to `progress`: each may still be cancelled
// but the rename, the point past which the old target is gone.
AviFileOptions finishingWith(AviFileOptions options, WorkProgress* progress) {
  if (!progress) return options;
  options.mayGoOn = [progress, given = std::move(options.mayGoOn)](FinishStep step) {
    if (given && !given(step)) return false;
    if (step != FinishStep::Replace) {
      progress->advanced(WorkStage::Finishing, static_cast<int>(step),
                         static_cast<int>(FinishStep::Replace));
      return !progress->cancelled();
    }
    if (!progress->passPointOfNoReturn()) return false;
    progress->advanced(WorkStage::Replacing, 1, 1);
    return true;
  };
  return options;
}

struct ConvertedFrame {
  std::vector<std::uint8_t> pixels;
  // In an RLE8 clip, the BI_RLE8 coding of pixels, in room kept from frame to frame.
  std::vector<std::uint8_t> room;
  std::span<const std::uint8_t> coded;
  ConversionResult converted;
  bool passedThrough = false;  // of a clip of indexed pictures: the picture's own indices
};

Error conversionFailure(const CompositionList& list, int index, const ConversionResult& result) {
  return Error(Message::of(MessageId::CouldNotConvert, describeEntry(list, index),
                           std::string(result.reason())));
}

// The stream format: entry 0's header and the clip's colour table, as converting entry 0 would
// leave the header block. Made once: every frame is converted into this format and read with
// this table, so neither is written again.
struct StreamFormat {
  BitmapInfoHeader header;
  std::vector<std::uint8_t> block;  // the header, then the colour table
  std::int32_t imageSize = 0;       // bytes of each frame's rows
};

StreamFormat streamFormatOf(const CompositionList& list, const DeviceBitmap& firstFrame,
                            const ConversionOptions& options) {
  StreamFormat format;
  std::int32_t headerSize = 0;
  FrameBufferSizes(firstFrame, headerSize, format.imageSize, kColourCount);
  FillFrameHeader(firstFrame, format.header, kColourCount);
  format.block.assign(static_cast<std::size_t>(headerSize), 0);
  format.header.writeTo(format.block);
  const ConversionResult table = writeColourTable(
      format.header.biBitCount, options, std::span(format.block).subspan(BitmapInfoHeader::kSize));
  if (!table) throw conversionFailure(list, 0, table);
  return format;
}

void writeClip(const CompositionList& list, const std::filesystem::path& target,
               const CreationSettings& settings) {
  const std::vector<Bitmap> pictures = picturesOf(list);
  std::vector<FrameWorker> workers(workersFor(pictures[0]));
  // Kept from the checking pass until it is written: one frame's pixels for one decoding less.
  DeviceBitmap firstFrame;
  // Pictures that already are indexed under one table keep it and their indices: the checks
  // still decode them, but no palette is chosen.
  // Reserved entries and a key colour change indices, so such clips are always mapped.
  std::optional<Palette> shared;
  if (!settings.transparent && !settings.systemColours) {
    shared = sharedColourTable(pictures, settings.progress);
  }
  if (shared && settings.palette && !sameTable(*shared, *settings.palette)) shared.reset();
  // Frames written as they were decoded while checking: neither indexed pictures (written by
  // their indices) nor those of a clip with a key colour (decoded again with their transparent
  // pixels marked).
  std::optional<DecodedFrames> kept;
  if (!shared && !settings.transparent) {
    kept.emplace(pictures.size(), settings.decodedFrameMemory.value_or(decodedFramesBudget()));
  }
  const ClipPalette colours = checkAndGatherColours(list, pictures, workers, firstFrame,
                                                    kept ? &*kept : nullptr, settings.progress);
  std::optional<KeyColour> key;
  const ConversionOptions options{clipTable(settings, shared, colours, firstFrame, key),
                                  settings.dither};
  // Key pixels are put on their entry apart: every other pixel is mapped around it.
  const ConversionOptions mapping{key ? key->others() : *options.palette, settings.dither};
  StreamFormat format = streamFormatOf(list, firstFrame, options);
  // Taken before the stream format becomes RLE8's: the frames are converted as raw ones.
  const BitmapInfoHeader rawHeader = format.header;

  // A file written in place is damaged from its opening on: a cancel that came during the
  // checks is honoured before it.
  giveUpWhenCancelled(settings.progress);
  AviFile file = AviFile::open(target, finishingWith(settings.file, settings.progress));

  AviStreamInfo info;
  info.fccType = streamtypeVIDEO;
  info.fccHandler = 0;
  info.dwScale = 1;
  // A rate field not yet committed can hold anything; the field itself would clamp it.
  info.dwRate = static_cast<std::uint32_t>(std::clamp(settings.rate, 1, 120));

  info.dwSuggestedBufferSize = format.header.biSizeImage;
  info.rcFrame = {0, 0, format.header.biWidth, format.header.biHeight};
  std::optional<Rle8Stream> rle;
  if (settings.rle) {
    Rle8Stream::describe(info, format.header, format.block);
    rle.emplace(rawHeader, settings.keyInterval);
  }
  file.createStream(info);
  file.setFormat(format.block);

  const int count = static_cast<int>(pictures.size());
  // Delta frames are coded on the frame threads too, each against the frame before it, which
  // another thread converted.
  std::optional<PreviousFrames> previous;
  if (rle && settings.keyInterval > 1) previous.emplace(workers.size(), kFramesInHand);
  const auto code = [&](int i, FrameWorker& worker, ConvertedFrame& out) {
    // Handed on before this frame is coded: the next thread's delta frame waits for it. Only
    // the coding is written, so the frame's rows can go with it.
    std::span<const std::uint8_t> rows = out.pixels;
    if (previous && i + 1 < count && !rle->keyFrame(i + 1)) {
      const auto kept = previous->put(i, out.pixels);
      if (!kept) return;
      rows = *kept;
    }
    if (rle->keyFrame(i)) {
      out.coded = rle->codeKeyFrame(worker.coder, rows, out.room);
    } else {
      previous->take(i - 1, [&](std::span<const std::uint8_t> before) {
        out.coded = rle->codeDeltaFrame(worker.coder, rows, before, out.room);
      });
    }
  };
  forFramesInOrder<ConvertedFrame>(
      count, std::span<FrameWorker>(workers),
      [&](int i, FrameWorker& worker, ConvertedFrame& out) {
        out.pixels.resize(static_cast<std::size_t>(format.imageSize));
        if (shared) {
          out.passedThrough = indexRows(pictures[static_cast<std::size_t>(i)], *shared, rawHeader,
                                        worker.frame, worker.file, out.pixels);
          if (rle && out.passedThrough) code(i, worker, out);
          return;
        }
        // Entry 0 goes to the first worker, the only one to touch firstFrame from here on; with
        // a key colour it is decoded again, its transparent pixels marked this time.
        worker.frame.markTransparent = key.has_value();
        if (i == 0 && !key) {
          worker.frame = std::move(firstFrame);
        } else if (!kept || !kept->take(static_cast<std::size_t>(i), worker.frame)) {
          pictures[static_cast<std::size_t>(i)].decodeInto(worker.frame, worker.file);
        }
        if (key) key->takeKeyPixels(worker.frame, worker.keyPixels);
        out.converted = getDIBRows(worker.conversion, worker.frame, rawHeader, 0,
                                   rawHeader.biHeight, out.pixels, mapping);
        if (key && out.converted) {
          key->putKeyPixels(worker.keyPixels, rawHeader.biWidth, rawHeader.biHeight,
                            out.pixels.size() / static_cast<std::size_t>(rawHeader.biHeight),
                            out.pixels);
        }
        if (rle && out.converted) code(i, worker, out);
      },
      [&](int i, ConvertedFrame& out) {
        giveUpWhenCancelled(settings.progress);
        if (!out.converted) throw conversionFailure(list, i, out.converted);
        // The picture changed between the passes; only a held picture can, by a fault.
        if (shared && !out.passedThrough) {
          throw Error(Message::of(MessageId::CouldNotConvert, describeEntry(list, i),
                                  "its colour table changed"));
        }
        if (rle) {
          file.write(i, out.coded, rle->keyFrame(i) ? AVIIF_KEYFRAME : 0);
        } else {
          file.write(i, out.pixels, AVIIF_KEYFRAME);
        }
        if (settings.progress) settings.progress->advanced(WorkStage::Writing, i + 1, count);
      },
      [&] {
        if (previous) previous->stop();
      });
  file.finish();
}

}  // namespace

void createVideo(const CompositionList& list, const std::filesystem::path& target,
                 const CreationSettings& settings) {
  try {
    writeClip(list, target, settings);
  } catch (const std::bad_alloc&) {
    throw Error(std::string(messages::kOutOfMemory));
  } catch (const std::system_error& e) {
    // No thread could be started to work on the frames.
    throw Error(Message::of(MessageId::CouldNotMakeClip, e.what()));
  }
}

}  // namespace quintorel
