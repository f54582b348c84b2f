#include "platform/thread_id.h"

#include "platform/clock.h"
#include "platform/random.h"

namespace ko {
namespace {

constexpr size_t kThreadStampSize = 6;
constexpr size_t kThreadAnswerSize = 8;

// Appends `size` bytes: the time, high byte first so that it sorts, and then random ones.
Bytes ExtendThreadId(Bytes id, size_t size) {
  id.resize(id.size() + size);
  const MutableByteView step = MutableByteView(id).last(size);
  int64_t time = qvGetCurrentTime().milliseconds;
  for (size_t i = kThreadStampSize; i-- > 0; time >>= 8) step[i] = static_cast<uint8_t>(time);
  FillRandom(step.subspan(kThreadStampSize));
  return id;
}

}  // namespace

Bytes qDateAddOrCreateThreadID(ByteView original) {
  if (original.empty()) return ExtendThreadId({}, kNewThreadIdSize);
  if (original.size() + kThreadAnswerSize > kMaxThreadIdSize) return ToBytes(original);
  return ExtendThreadId(ToBytes(original), kThreadAnswerSize);
}

}  // namespace ko
