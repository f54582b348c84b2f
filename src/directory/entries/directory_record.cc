#include "directory/entries/directory_record.h"

#include <algorithm>
#include <array>

namespace ko {
namespace {

// In the order of their public numbers, which start at 1.
constexpr std::array kPublicKinds = {EntryKind::kUser, EntryKind::kPostOffice, EntryKind::kBoard,
                                     EntryKind::kList, EntryKind::kDomain,     EntryKind::kGateway};

char LetterOfLocalEntry(const DirectoryRecord& entry) {
  switch (entry.kind) {
    case EntryKind::kUser:
      if (entry.is_alias()) return 'A';
      return entry.is_uncounted() ? 'R' : 'L';
    case EntryKind::kPostOffice:
      return 'P';
    case EntryKind::kDomain:
      return 'D';
    case EntryKind::kBoard:
      return 'B';
    case EntryKind::kList:
      return 'M';
    case EntryKind::kGateway:
      return 'G';
  }
  return 'O';
}

}  // namespace

ApiResult<DirectoryRecord> DirectoryRecord::Open(PostOfficeHandle& post_office,
                                                 RecordReference entry) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord found, Read(post_office, entry));
  if (found.record.is_deleted()) return ApiError::kFailed;
  return found;
}

ApiResult<DirectoryRecord> DirectoryRecord::Read(PostOfficeHandle& post_office,
                                                 RecordReference entry) {
  KO_ASSIGN_OR_RETURN(const RecordCursor record, OpenRecord(post_office, entry));
  return From(record);
}

ApiResult<DirectoryRecord> DirectoryRecord::From(const RecordCursor& record) {
  if (record.type() != RecordType::kDirectoryEntry) return ApiError::kFailed;
  constexpr std::array kTags = {FieldTag::kEntryKind, FieldTag::kLocation, FieldTag::kAddressLink,
                                FieldTag::kPublicEntry, FieldTag::kMailbox};
  std::array<uint32_t, kTags.size()> values{};  // 0 for each that is missing
  if (const Status read = record.FirstNumbers(kTags, values); read != Status::kFieldAbsent) {
    KO_RETURN_IF_ERROR(read);
  }
  DirectoryRecord entry{record};
  entry.kind = static_cast<EntryKind>(values[0]);
  entry.location = values[1];
  entry.address_link = values[2];
  entry.public_entry = values[3];
  entry.mailbox = StoreFileId(values[4]);
  return entry;
}

char EntryKindLetter(const DirectoryRecord& entry, RecordId own) {
  const char letter = LetterOfLocalEntry(entry);
  return entry.IsLocal(own) ? letter : static_cast<char>(letter - 'A' + 'a');
}

uint32_t PublicEntryKind(EntryKind kind) {
  const auto* found = std::find(kPublicKinds.begin(), kPublicKinds.end(), kind);
  return found == kPublicKinds.end() ? 0 : static_cast<uint32_t>(found - kPublicKinds.begin()) + 1;
}

std::optional<EntryKind> StoredEntryKind(uint32_t public_kind) {
  if (public_kind == 0 || public_kind > kPublicKinds.size()) return std::nullopt;
  return kPublicKinds[public_kind - 1];
}

}  // namespace ko
