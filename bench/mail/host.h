// What the mail benchmark asks of the machine.
#pragma once

#include <cstdint>

namespace ko::bench {

// The most memory, in bytes, that any child which has ended had resident.
uint64_t PeakMemoryOfChildren();

// Writes out what a set-up has left in the system's cache, so that no contestant's sync pays for
// it.
void SettleDisk();

}  // namespace ko::bench
