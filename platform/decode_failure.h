// How the picture decoders fail: a reason thrown inside a decoder and turned, where the decoder
// is entered, into the Error that names the picture.
#pragma once

#include <new>
#include <string>
#include <utility>

#include "platform/device_bitmap.h"
#include "platform/error.h"
#include "platform/message.h"

namespace quintorel {

// Thrown inside the decoders only; decodeNamed() turns it into an Error.
struct DecodeFailure {
  Message reason;
};

template <typename... Args>
[[noreturn]] void fail(MessageId reason, Args&&... args) {
  throw DecodeFailure{Message::of(reason, std::forward<Args>(args)...)};
}

// A library's own words, which have no translation.
[[noreturn]] inline void fail(const char* libraryReason) {
  throw DecodeFailure{Message::value(libraryReason)};
}

// Runs `decode` into `out`. On a failure, lack of memory included, `out` is left empty, its
// storage kept for the next picture, and the Error thrown names the picture `name`.
template <typename Decode>
void decodeNamed(const std::string& name, DeviceBitmap& out, Decode&& decode) {
  try {
    try {
      std::forward<Decode>(decode)();
    } catch (const std::bad_alloc&) {
      fail(MessageId::DecodeOutOfMemory);
    }
  } catch (DecodeFailure& failure) {
    out.width = 0;
    out.height = 0;
    out.pixels.clear();
    throw Error(Message::of(MessageId::DecodeFailed, name, std::move(failure.reason)));
  }
}

}  // namespace quintorel
