#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <random>

namespace ko {

void FillRandom(MutableByteView buffer) {
  while (!buffer.empty()) {
    const ssize_t count = getrandom(buffer.data(), buffer.size(), 0);
    if (count > 0) {
      buffer = buffer.subspan(static_cast<size_t>(count));
    } else if (errno != EINTR) {
      // A sandbox may forbid the call.
      std::random_device device;
      for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(device());
      return;
    }
  }
}

}  // namespace ko
