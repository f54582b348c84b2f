// Where the Windows loader enters the library. Elsewhere the same work is done at first use.

#include <cstdint>

#include "core/api_lock.h"
#include "core/regional_settings.h"

// The entry point of the compiler's runtime library.
extern "C" int __stdcall DllMainCRTStartup(void* instance, uint32_t reason, void* reserved);

extern "C" int __stdcall DllEntry(void* instance, uint32_t reason, void* reserved) {
  constexpr uint32_t kProcessAttach = 1;
  if (DllMainCRTStartup(instance, reason, reserved) == 0) return 0;
  if (reason == kProcessAttach) {
    const ko::ApiLock made_by_its_first_use;
    ko::RegionalSettings();
  }
  return 1;
}
