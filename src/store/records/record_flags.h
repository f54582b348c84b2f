// The flags word of a record. The low byte is the store's; the rest belongs to whoever owns the
// record, and means something else for each record type.
#pragma once

#include <cstdint>

namespace ko {

// The record keeps its place and can be read, but takes no changes and has no keys.
inline constexpr uint32_t kRecordDeletedFlag = 0x1;
// Created and not yet committed, so in no index.
inline constexpr uint32_t kRecordNewFlag = 0x2;
// A change to a field has changed one of its keys at some time.
inline constexpr uint32_t kRecordKeysChangedFlag = 0x4;
inline constexpr uint32_t kRecordUserFlags = 0xFFFFFF00;

enum class FlagChange : uint8_t { kClear, kSet };

}  // namespace ko
