// A message of Quintorel's own, kept as an id and its arguments so that each front end can
// show it in its user's language; the described texts travel as plain text.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quintorel {

// Each id has one English pattern and one Japanese one (message_catalogue.h), with %1, %2 ...
// standing for the arguments.
enum class MessageId {
  Text,  // no pattern: the text stands as it is (a described text, a name, a system's reason)
  DecodeFailed,
  PixelsAreJpeg,
  PixelsArePng,
  UnsupportedCompression,
  UnsupportedBitCount,
  UnsupportedBitCountWithCompression,
  UnsupportedTopDownCompression,
  InvalidSize,
  TooLarge,
  CutShort,
  EmptyPicture,
  UnsupportedHeaderSize,
  DecodeOutOfMemory,
  FileChanged,
  CouldNotWriteFile,
  CouldNotCreateFile,
  EntryName,
  EntryIsEmpty,
  EntryHasOtherSize,
  CouldNotConvert,
  CouldNotMakeClip,
  CouldNotReadDirectory,
  CouldNotChangeDirectory,
  PictureMemoryNotANumber,
  NotAPngHeader,
  InconsistentPngHeader,
  NotAJpegFrameHeader,
  InconsistentJpegHeader,
  KeyColourNotInPalette,
  PaletteWithoutStaticColours,
};

struct Message {
  MessageId id = MessageId::Text;
  std::string text;           // only for MessageId::Text
  std::vector<Message> args;  // %1, %2 ...: each a value (Text) or a message of its own

  // A value shown as it stands.
  static Message value(std::string text) { return {MessageId::Text, std::move(text), {}}; }
  // A pattern with its arguments, each given as text or as a message.
  template <typename... Args>
  static Message of(MessageId id, Args&&... args) {
    Message message{id, {}, {}};
    (message.args.push_back(argument(std::forward<Args>(args))), ...);
    return message;
  }

 private:
  static Message argument(Message message) { return message; }
  static Message argument(std::string text) { return value(std::move(text)); }
  static Message argument(const char* text) { return value(text); }
};

}  // namespace quintorel
