#include "store/unique_id.h"

#include "platform/bytes.h"
#include "store/current_time.h"
#include "store/pages/check_value.h"

namespace ko {

uint32_t MakeUniqueIdFromName(std::string_view name) {
  const Db6Time now = CurrentDateAndTime();
  Bytes seed;
  ByteWriter(seed).Append(AsBytes(name)).U32(now.time).U32(now.date);
  return Crc32Update(seed);
}

uint32_t MakeUniqueId(uint32_t first, uint32_t second) {
  const Db6Time now = CurrentDateAndTime();
  Bytes seed;
  ByteWriter(seed).U32(now.time).U32(now.date).U32(second).U32(first);
  return Crc32Update(seed);
}

}  // namespace ko
