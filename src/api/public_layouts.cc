// Programs that were compiled long ago, or in another language, rely on where the members of the
// public structs lie. A 32-bit build has these sizes and offsets; a 64-bit one the natural ones.

#include <cstddef>

#include "ko/ko.h"

namespace ko {
namespace {

constexpr size_t In32Or64Bits(size_t narrow, size_t wide) {
  return sizeof(void*) == 4 ? narrow : wide;
}

static_assert(sizeof(KoOption) == In32Or64Bits(8, 16));
static_assert(sizeof(KoClientInfo) == 18);
static_assert(sizeof(KoSenderBlock) == 12);
static_assert(sizeof(KoSortField) == In32Or64Bits(6, 8));

static_assert(offsetof(KoCredentials, proof) == In32Or64Bits(4, 8));
static_assert(offsetof(KoCredentials, proof.block.bytes) == In32Or64Bits(6, 10));
static_assert(offsetof(KoCredentials, proof.challenge.response) == In32Or64Bits(8, 16));

static_assert(offsetof(KoTaskProgress, remaining) == In32Or64Bits(2, 4));
static_assert(offsetof(KoTaskProgress, context) == In32Or64Bits(8, 16));
static_assert(sizeof(KoTaskProgress) == In32Or64Bits(16, 32));

static_assert(offsetof(KoPostOfficeSetup, code_page) == 12);
static_assert(offsetof(KoPostOfficeSetup, language) == 16);
static_assert(offsetof(KoPostOfficeSetup, folder_names) == In32Or64Bits(28, 40));
static_assert(offsetof(KoPostOfficeSetup, flags) == In32Or64Bits(72, 128));
static_assert(sizeof(KoPostOfficeSetup) == In32Or64Bits(74, 136));

}  // namespace
}  // namespace ko
