// A program of its own, because it counts every allocation.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "messages/items/item_fixture.h"

namespace {

// Each block carries its size in front of it.
constexpr size_t kSizeSlot = alignof(std::max_align_t);
size_t heap_in_use = 0;
// The highest value of heap_in_use since the test last reset it.
size_t heap_peak = 0;

}  // namespace

// Does the work for the throwing form as well. The size goes into a slot as wide as the strictest
// basic alignment, so the address behind it stays aligned for ordinary types.
void* operator new(size_t size, const std::nothrow_t& /*unused*/) noexcept {
  auto* block = static_cast<char*>(std::malloc(kSizeSlot + size));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  heap_in_use += size;
  heap_peak = std::max(heap_peak, heap_in_use);
  return block + kSizeSlot;
}

void* operator new(size_t size) {
  if (void* address = operator new(size, std::nothrow)) return address;
  throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* address) noexcept {
  if (address == nullptr) return;
  char* block = static_cast<char*>(address) - kSizeSlot;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  heap_in_use -= size;
  std::free(block);
}

// The size passed in is not needed, because the slot in front of the block has it.
void operator delete(void* address, size_t /*size*/) noexcept { operator delete(address); }

namespace ko::test {
namespace {

std::vector<uint16_t> submit_states;

uint16_t KO_CALL NoteSubmitState(KoTaskProgress* progress) {
  // Records changes of state only, so a long row of steps counts as one entry and the expected
  // list does not depend on their number.
  if (progress->operation == KO_TASK_SUBMIT &&
      (submit_states.empty() || submit_states.back() != progress->state)) {
    submit_states.push_back(progress->state);
  }
  return 1;
}

TEST_F(ItemTest, SixtyFourMebibytesComeBackExactInLittleMemory) {
  constexpr uint32_t kSize = 64 << 20;
  constexpr uint32_t kPortion = 100'003;
  // No two portions are equal, so one that is out of place shows.
  const std::string noise = NoiseText(size_t{2} * kPortion);
  // Each portion begins one byte later in the noise than the one before. The last of the 672 has
  // offset 671 and, cut at the end of the item, 6,851 bytes.
  const auto portion_at = [&](uint32_t offset) {
    return std::string_view(noise).substr(offset / kPortion, std::min(kPortion, kSize - offset));
  };
  KoSetTaskCallBack(ann_, NoteSubmitState);
  // Set after the noise is made, so that this buffer does not count.
  const size_t before = heap_peak = heap_in_use;

  ASSERT_EQ(KoCreate(items_, "large"), KO_OK);
  ApiHandle item = OpenContent(items_, KO_FORMAT_FILE, KO_ITEM_WRITE);
  for (uint32_t at = 0; at < kSize; at += kPortion) WriteTo(item, portion_at(at));
  ASSERT_EQ(item.Close(), KO_OK);
  const ApiHandle stored = Deliver();
  const ApiHandle content = OpenContent(stored, KO_FORMAT_FILE, KO_ITEM_READ);
  for (uint32_t at = 0; at < kSize; at += kPortion) {
    // The last read asks for a full portion and comes back shortened to what is left.
    ASSERT_TRUE(ReadFrom(content, kPortion) == portion_at(at)) << at;
  }

  EXPECT_EQ(stored.Number(KO_ATTR_ITEM_SIZE), kSize);
  EXPECT_THAT(submit_states,
              testing::ElementsAre(KO_TASK_STARTED, KO_TASK_STEPPED, KO_TASK_FINISHED));
  // Shows that the counting works at all, since each read allocates a buffer of this size. The
  // upper bound of 2 MiB is a 32nd of the item.
  EXPECT_GT(heap_peak - before, kPortion);
  EXPECT_LT(heap_peak - before, size_t{2} << 20);
}

}  // namespace
}  // namespace ko::test
