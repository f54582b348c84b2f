// The first half of the cipher: a stream of bytes that starts anew for every 512-byte slice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "store/pages/cipher.h"

namespace ko {

// The distances between the values that the generator adds.
inline constexpr size_t kLongLag = CipherState::kBaseSize - 1;
inline constexpr size_t kShortLag = 38;

// The most slices whose keystreams are made side by side: a run is best split in groups of them.
inline constexpr size_t kKeystreamSlicesAtOnce = 8;

// XORs `data`, whose first byte lies at `position` of its file, with its keystream.
void ApplyKeystream(const CipherState::Base& base, MutableByteView data, uint32_t position);

}  // namespace ko
