// What is derived from the key that the build sets (KO_BUILT_IN_KEY). Builds with different keys
// cannot share a post office.
#pragma once

#include "platform/bytes.h"
#include "store/pages/cipher.h"

namespace ko {

// Enciphers the key page of every file but a user's mailbox.
const CipherState& BuiltInCipher();

// Turns a key into its administrative copy, and that copy back into the key.
KeyBlock ApplyKeyMask(KeyBlock key);

// Hides a name or a password from a glance. A second call undoes the first.
void ScrambleWithBuiltInKey(MutableByteView data);

}  // namespace ko
