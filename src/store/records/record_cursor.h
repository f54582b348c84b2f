// An open record, and everything that can be done with one.
//
//   KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(post_office, kDirectoryFile));
//   KO_ASSIGN_OR_RETURN(auto entry, OpenRecord(post_office, {kDirectoryFile, id}));
//   KO_ASSIGN_OR_RETURN(const uint32_t count, entry.NumberOr(tag, 0));
//   KO_RETURN_IF_ERROR(entry.Set(tag, count + 1));
//   KO_RETURN_IF_ERROR(entry.Commit());
//   return change.Commit();
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/bytes.h"
#include "store/indexes/key_upkeep.h"
#include "store/record_ids.h"
#include "store/record_reference.h"
#include "store/records/field.h"
#include "store/records/record_flags.h"
#include "store/records/record_piece.h"
#include "store/status.h"

namespace ko {

class PostOfficeHandle;
class StoreFile;

// A small value that pins nothing. It is good while its file stays open; open the record again
// after a lock or a refresh, which can move the file to another generation.
//
// A read of a field that is not there answers 33380, and of an index that holds another tag 33441.
// A change needs the file's lock (33330) and a record that is not deleted (33461), and keeps the
// indexes up. One that fails half-way, or on a duplicate key (33482), voids the bracket.
class RecordCursor {
 public:
  // The record whose first piece lies at `offset`; 33372 when that is not the record `id`.
  static Result<RecordCursor> OpenAt(StoreFile& file, RecordId id, uint32_t offset);

  PostOfficeHandle& post_office() const;
  StoreFile& file() const { return *file_; }
  RecordReference reference() const;
  RecordId id() const { return id_; }
  uint32_t offset() const { return offset_; }
  RecordType type() const { return type_; }
  // As of the opening, or of this cursor's last change.
  uint32_t flags() const { return flags_; }
  bool is_deleted() const { return (flags_ & kRecordDeletedFlag) != 0; }
  bool is_new() const { return (flags_ & kRecordNewFlag) != 0; }
  // The record's first piece, read again only once its file has brought a page into the cache, or
  // grown a record, since the cursor last read it.
  Result<RecordPiece> FirstPiece(RecordSpaceReader& space) const;

  // Entries.

  Result<FieldEntry> Entry(FieldSelector field) const;
  // The next entry after an index: with this tag, or with any.
  Result<FieldEntry> FindField(FieldTag tag, EntryIndex after = kNoEntryIndex) const;
  Result<FieldEntry> NextField(EntryIndex after = kNoEntryIndex) const;
  // All entries with this tag, or with any, in their order. None is no failure.
  Result<std::vector<FieldEntry>> Entries(FieldTag tag) const;
  Result<std::vector<FieldEntry>> Entries() const;
  // Fills in the entry that a request names; at an index that holds another tag, that entry.
  Status ReadField(FieldRequest& request) const;
  // Answers every request, and then 0, the failure of a lone request, or 33460.
  Status ReadFields(std::span<FieldRequest> requests) const;

  // Values.

  Result<uint32_t> Number(FieldSelector field) const;
  Result<uint32_t> NumberOr(FieldTag tag, uint32_t if_absent) const;
  Result<std::vector<uint32_t>> Numbers(FieldTag tag) const;
  // The first value of each tag, found in one walk over the record. When a tag is missing, its
  // value stays as it was and the answer is 33380.
  Status FirstNumbers(std::span<const FieldTag> tags, std::span<uint32_t> values) const;
  // Without the terminator; a name in parts keeps the NULs between them.
  Result<std::string> Text(FieldSelector field) const;
  Result<std::u16string> UnicodeText(FieldSelector field) const;
  // All of a field of any kind: a text in the session's code page and with its terminator, Unicode
  // decompressed, a number as four bytes.
  Result<Bytes> Data(FieldSelector field) const;
  Result<uint32_t> DataSize(FieldSelector field) const;
  // As much of the data as fits, a text cut between characters; answers how much that was. An empty
  // field puts one zero byte into the buffer.
  Result<size_t> ReadData(FieldSelector field, MutableByteView buffer) const;

  // Changes. Of several fields, a failure that is not an index's answers 33460.

  // Rewrites the entry; a tag alone gains an entry when it has none.
  Status Set(FieldSelector field, const FieldData& data);
  Status SetAll(const FieldList& fields);
  // Adds an entry, whatever others the tag has.
  Status Append(FieldTag tag, const FieldData& data);
  Status AppendAll(const FieldList& fields);
  Status Remove(FieldSelector field);
  // Each request names an entry by its index, or asks for a new one, and takes the data beside it.
  Status WriteRecordFields(std::span<FieldRequest> requests, std::span<const FieldData> data);
  Status DeleteFields(std::span<FieldRequest> requests);
  // Stores the tag and the value as they are, over whatever is at the index or as a new entry. This
  // gives an entry another tag, or points it at an existing block.
  Status WriteEntry(FieldEntry entry);

  // Replaces bits 8-31 of the flags word.
  Status SetUserFlags(uint32_t flags);
  // Only Commit and Delete change the new and deleted bits.
  Status ChangeFlags(uint32_t bits, FlagChange change);

  // Ends a series of changes. A new record enters its indexes here; if it cannot, it is deleted and
  // the bracket goes on.
  Status Commit();
  // Needs no commit. A live record loses its keys and is marked deleted; with kIsPassedOver a key
  // that is missing, from a commit that tore, say, is no failure. A deleted record loses whatever
  // keys it still has.
  Status Delete(MissingKey missing = MissingKey::kFails);

 private:
  enum class ExistingEntry : uint8_t { kKeep, kRewrite };
  // Whether the entries that requests name by index are the caller's, and are checked, or were
  // found by the change itself.
  enum class NamedEntries : uint8_t { kToCheck, kFoundHere };

  Status WriteRecordFields(std::span<FieldRequest> requests, std::span<const FieldData> data,
                           NamedEntries named);

  RecordCursor(StoreFile& file, RecordId id, uint32_t offset, const RecordPiece& first_piece);

  // Checks that the file may be changed, and takes in flags that another cursor has written.
  Status BeginChange();
  Status BeginChangeOfLiveRecord();
  Status WriteRecordFlags(uint32_t flags);
  Status ReplaceFlags(uint32_t flags);
  // `tags` are those that the entries had or get.
  Status ReplaceEntries(std::span<const FieldEntry> entries, std::span<const FieldTag> tags);
  Status WriteFieldList(const FieldList& fields, ExistingEntry existing);
  Status WithdrawRefusedRecord();

  StoreFile* file_;
  RecordId id_;
  uint32_t offset_;
  uint32_t flags_;
  RecordType type_;
  mutable RecordPiece first_piece_;
  mutable uint64_t first_piece_epoch_;  // the file's piece epoch when it was read
};

// 33404 for a poisoned handle, 33331 when the file is not open, 33408 when it has no such record.
Result<RecordCursor> OpenRecord(PostOfficeHandle& post_office, RecordReference record);
Result<RecordCursor> OpenRecord(StoreFile& file, RecordId id);

struct NewRecordOptions {
  uint32_t slots = 0;  // room for this many entries in all; a record grows when it is full
  uint32_t user_flags = 0;
  RecordId fixed_id = 0;  // for building a template; otherwise the file's next id
};

// Makes a record with these entries in a locked file. It is in no index until it is committed.
Result<RecordCursor> CreateRecord(PostOfficeHandle& post_office, StoreFileId file, RecordType type,
                                  const FieldList& fields = {}, NewRecordOptions options = {});

}  // namespace ko
