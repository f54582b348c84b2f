// A number in a store file's header, as the smallest change that a test can make and look for.
#pragma once

#include <cstdint>

#include "store/field_tag.h"
#include "store/io/file_lock.h"
#include "store/io/store_file.h"
#include "store/pages/header_page.h"
#include "store/status.h"

namespace ko::test {

// It starts at 0, and nothing below the records changes it.
inline constexpr FieldTag kCounterField = FieldTag::kDeletedBytes;

inline Result<uint32_t> Counter(StoreFile& file) { return GetHeaderField(file, kCounterField); }

inline Status RaiseCounter(StoreFile& file) {
  KO_ASSIGN_OR_RETURN(const uint32_t value, Counter(file));
  return SetHeaderField(file, kCounterField, value + 1);
}

inline Status LockAndRaiseCounter(StoreFile& file) {
  KO_RETURN_IF_ERROR(AcquireFileLock(file));
  return RaiseCounter(file);
}

inline Status CommitRaisedCounter(StoreFile& file) {
  KO_RETURN_IF_ERROR(LockAndRaiseCounter(file));
  return ReleaseFileLock(file);
}

}  // namespace ko::test
