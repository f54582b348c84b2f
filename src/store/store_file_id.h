// The name of a store file inside the engine, whichever of its generations is current.
#pragma once

#include <compare>
#include <cstdint>

namespace ko {

enum class StoreFileClass : uint8_t {
  kNone = 0,
  kDictionary = 1,
  kDirectory = 2,
  kMailbox = 3,
  kMessageIndex = 4,
  kMessageText = 5,
};

// Bits 0-23 are the index (a mailbox's number), bits 24-30 the class, and bit 31 marks a
// temporary copy. Records store the 32-bit value, so any value may turn up.
class StoreFileId {
 public:
  static constexpr uint32_t kMaxIndex = 0x00FFFFFF;

  constexpr StoreFileId() = default;
  constexpr explicit StoreFileId(uint32_t value) : value_(value) {}
  constexpr StoreFileId(StoreFileClass file_class, uint32_t index)
      : value_(static_cast<uint32_t>(file_class) << kClassShift | (index & kMaxIndex)) {}

  static constexpr StoreFileId Mailbox(uint32_t number) {
    return {StoreFileClass::kMailbox, number};
  }

  constexpr uint32_t value() const { return value_; }
  constexpr uint32_t index() const { return value_ & kMaxIndex; }
  constexpr StoreFileClass file_class() const {
    return static_cast<StoreFileClass>((value_ & ~kTemporaryBit) >> kClassShift);
  }

  constexpr bool is_null() const { return value_ == 0; }
  constexpr bool is_temporary() const { return (value_ & kTemporaryBit) != 0; }
  constexpr bool is_message_text() const { return file_class() == StoreFileClass::kMessageText; }
  // Any mailbox but the template.
  constexpr bool is_user_mailbox() const {
    return file_class() == StoreFileClass::kMailbox && index() != 0;
  }

  constexpr StoreFileId TemporaryCopy() const { return StoreFileId(value_ | kTemporaryBit); }

  // NOLINTNEXTLINE(modernize-use-nullptr): it takes the 0 of the implied comparison for a pointer.
  friend constexpr auto operator<=>(StoreFileId, StoreFileId) = default;

 private:
  static constexpr int kClassShift = 24;
  static constexpr uint32_t kTemporaryBit = 0x80000000;

  uint32_t value_ = 0;
};

inline constexpr StoreFileId kDictionaryFile{StoreFileClass::kDictionary, 0};
inline constexpr StoreFileId kDirectoryFile{StoreFileClass::kDirectory, 0};
inline constexpr StoreFileId kMailboxTemplateFile{StoreFileClass::kMailbox, 0};
inline constexpr StoreFileId kMessageIndexFile{StoreFileClass::kMessageIndex, 0};
inline constexpr StoreFileId kMessageTextFile{StoreFileClass::kMessageText, 0};

}  // namespace ko
