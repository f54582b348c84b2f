// The engine's own idea of capitals. Stored indexes are ordered by it, so it must never change, and
// it must not depend on the system.
#pragma once

namespace ko {

// The capital of a small letter of Latin-1, Latin Extended-A, Greek or Cyrillic, with its accent.
// Every other unit is its own.
char16_t CapitalOf(char16_t unit);

}  // namespace ko
