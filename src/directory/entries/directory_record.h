// An entry of the directory, or of the private directory in a mailbox, as its record describes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/api_error.h"
#include "postoffice/entry_kinds.h"
#include "store/records/record_cursor.h"

namespace ko {

// The numbers are those that the record held when it was opened, and 0 where it lacks the field.
struct DirectoryRecord {
  // Answers -1 unless the record is an entry that has not been deleted. An id that comes from a
  // caller, as a list's current item does, needs no other check.
  static ApiResult<DirectoryRecord> Open(PostOfficeHandle& post_office, RecordReference entry);
  // These two take a deleted entry too.
  static ApiResult<DirectoryRecord> Read(PostOfficeHandle& post_office, RecordReference entry);
  static ApiResult<DirectoryRecord> From(const RecordCursor& record);

  // Another entry of the same file, even if it has been deleted.
  ApiResult<DirectoryRecord> Neighbour(RecordId other) const {
    return Read(record.post_office(), {record.reference().file, other});
  }

  RecordId id() const { return record.id(); }
  bool is_public() const { return record.reference().file == kDirectoryFile; }
  bool is_alias() const { return address_link != 0; }
  bool is_uncounted() const { return (record.flags() & kUncountedUserFlag) != 0; }

  // `own` is the entry of the own post office.
  bool IsLocal(RecordId own) const { return location == 0 || (is_public() && location == own); }
  bool IsUserAt(RecordId own) const {
    return is_public() && kind == EntryKind::kUser && location == own && !is_alias();
  }
  bool IsActiveUser(RecordId own) const { return IsUserAt(own) && !is_uncounted(); }

  RecordCursor record;
  EntryKind kind{};
  RecordId location = 0;      // The post office at which it lives.
  RecordId address_link = 0;  // The entry of which it is an alias.
  RecordId public_entry = 0;  // Of a private copy, its original.
  StoreFileId mailbox = {};
};

// One of "ARLPDBMGO", in lower case unless the entry is local.
char EntryKindLetter(const DirectoryRecord& entry, RecordId own);

// Callers number the kinds in another order than the records do. 0 stands for an unknown kind.
uint32_t PublicEntryKind(EntryKind kind);
std::optional<EntryKind> StoredEntryKind(uint32_t public_kind);

// Whether lists show a "#" before the names of this kind, which are stored without it.
constexpr bool HasListMark(EntryKind kind) {
  return kind == EntryKind::kBoard || kind == EntryKind::kList;
}

}  // namespace ko
