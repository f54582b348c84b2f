/*
 * Walks and edits the text lines of one directory entry, or of two when a private copy stands
 * before its public original. `Open` settles both records once, and later moves of the parent do
 * not change them. Each item id packs a record mark with a line index, so the current id alone
 * tells the readers and writers which record and field to open. All writing passes through
 * `ChangeLines`, which checks the right, the type of the record and the commit in one place.
 */
#include "directory/lists/entry_text_list.h"

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "directory/entries/directory_change.h"
#include "ko/directory_attributes.h"

namespace ko {
namespace {

// The low 28 bits of an id hold the line index and the bits above them the mark. So 0x10000003 is
// line index 3 of the first record, and 0x20000003 is the same index in the entry's own record.
constexpr ItemId kFirstRecordMark = 0x10000000;
constexpr ItemId kOwnRecordMark = 0x20000000;
constexpr ItemId kLineIndexMask = 0x0FFFFFFF;

constexpr bool IsLineAttribute(AttributeId id) {
  return id == KO_ATTR_TEXT_LINE || id == KO_ATTR_FULL_ADDRESS;
}

}  // namespace

ApiResult<std::unique_ptr<EntryTextList>> EntryTextList::Open(const List& parent) {
  const RecordReference own = {parent.RecordClass(), parent.Current()};
  if (own.file.is_null() || own.id == kNoItem) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(const RecordId original,
                      ReadRecordNumber(parent.GetPostOfficeHandle(), own, FieldTag::kPublicEntry));
  // An entry that is in the directory file itself counts as its own original, whatever the field
  // says. Both references are then equal.
  const bool is_copy = original != 0 && own.file != kDirectoryFile;
  const RecordReference first = is_copy ? RecordReference{kDirectoryFile, original} : own;
  return std::unique_ptr<EntryTextList>(new EntryTextList(parent.GetSession(), first, own));
}

RecordReference EntryTextList::CurrentRecord() const {
  return (Current() & ~kLineIndexMask) == kFirstRecordMark ? first_ : own_;
}

FieldSelector EntryTextList::CurrentLine() const {
  return {FieldTag::kTextLine, Current() & kLineIndexMask};
}

// Finds the next line behind the given index; `kNoEntryIndex` starts at the beginning. When the
// original has no more lines, it goes on once with the own record. With indexes 0 and 1 in the
// original and 0 in the copy, the ids are 0x10000000, 0x10000001 and 0x20000000.
ApiResult<ItemId> EntryTextList::GoToLineAfter(ItemId mark, EntryIndex after) {
  const bool in_first = mark == kFirstRecordMark;
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      OpenRecord(GetPostOfficeHandle(), in_first ? first_ : own_));
  KO_ASSIGN_OR_RETURN(const auto line, IfPresent(record.FindField(FieldTag::kTextLine, after)));
  if (line) return SetCurrentItem(mark | line->index);
  // Without a second record the walk must end here, or the same lines would appear twice.
  // Comparing the files is enough, because `Open` makes them differ only for a copy.
  if (!in_first || first_.file == own_.file) return kNoItem;
  return GoToLineAfter(kOwnRecordMark, kNoEntryIndex);
}

ApiResult<ItemId> EntryTextList::Move(Movement movement) {
  if (!IsForward(movement)) return List::Move(movement);
  // With no current item, any forward movement starts at the first line.
  if (movement == Movement::kFirst || Current() == kNoItem) {
    return GoToLineAfter(kFirstRecordMark, kNoEntryIndex);
  }
  return GoToLineAfter(Current() & ~kLineIndexMask, CurrentLine().index);
}

ApiResult<AttributeValue> EntryTextList::GetAttribute(AttributeId id) {
  if (Current() == kNoItem) return ApiError::kFailed;
  const bool is_size = id == KO_ATTR_TEXT_LINE_SIZE || id == KO_ATTR_FULL_ADDRESS_SIZE;
  if (!is_size && !IsLineAttribute(id)) return List::GetAttribute(id);
  KO_ASSIGN_OR_RETURN(const RecordCursor record,
                      OpenRecord(GetPostOfficeHandle(), CurrentRecord()));
  return is_size ? NumberValue(GetFieldSize(record, CurrentLine()))
                 : TextValue(ReadTextField(record, CurrentLine()));
}

ApiResult<bool> EntryTextList::MaySet(AttributeId id) {
  if (Current() == kNoItem) return ApiError::kFailed;
  // This looks at the attribute and the file only. The type of the record is checked when the
  // change is made.
  return IsLineAttribute(id) && MayChange(CurrentRecord().file);
}

bool EntryTextList::MayChange(StoreFileId file) const {
  const Session& session = GetSession();
  return file == kDirectoryFile ? session.HasRight(KO_RIGHT_ENTRIES)
                                : file == session.MailboxFileId();
}

template <typename Change>
ApiError EntryTextList::ChangeLines(RecordReference record, Change change) {
  if (!MayChange(record.file)) return ApiError::kNotPermitted;
  SetCachedCount(std::nullopt);
  return ChangeDirectory(GetSession(), record.file, [&](DirectoryChange& directory) -> ApiError {
    // The parent may have stood on any record of the mailbox, so the type is looked at before the
    // record is opened as an entry.
    KO_ASSIGN_OR_RETURN(const RecordCursor any, OpenRecord(directory.store(), record));
    if (!directory.is_public() && any.type() != RecordType::kDirectoryEntry) {
      return ApiError::kNotPermitted;
    }
    KO_ASSIGN_OR_RETURN(DirectoryRecord entry, directory.OpenEntry(record.id));
    // An error returns before the commit.
    KO_RETURN_IF_ERROR(change(entry.record));
    return directory.CommitEntry(entry.record);
  });
}

ApiError EntryTextList::SetAttribute(AttributeId id, const AttributeInput& value) {
  if (Current() == kNoItem || !IsLineAttribute(id)) return ApiError::kFailed;
  return ChangeLines(CurrentRecord(), [&](RecordCursor& entry) -> Status {
    KO_RETURN_IF_ERROR(entry.Entry(CurrentLine()));  // the id may name any other field
    return entry.Set(CurrentLine(), value.Text());
  });
}

ApiError EntryTextList::Create(const NewItem& item) {
  // New lines go to the own record even while a line of the original is current, so adding to a
  // private copy leaves the public entry as it is.
  return ChangeLines(
      own_, [&](RecordCursor& entry) { return entry.Append(FieldTag::kTextLine, item.name); });
}

ApiError EntryTextList::Destroy() {
  if (Current() == kNoItem) return ApiError::kFailed;
  // The mark decides which record loses the line: under a private copy, 0x10000002 is a line of
  // the public original and takes the right to change the directory.
  return ChangeLines(CurrentRecord(),
                     [&](RecordCursor& entry) { return entry.Remove(CurrentLine()); });
}

}  // namespace ko
