#include "platform/random.h"

#include <cstdlib>

#include "platform/win32/windows_api.h"

// This header needs the one above.
#include <ntsecapi.h>

namespace ko {

// Keys are made of these bytes, so there is no going on without them.
void FillRandom(MutableByteView buffer) {
  if (!RtlGenRandom(buffer.data(), static_cast<ULONG>(buffer.size()))) std::abort();
}

}  // namespace ko
