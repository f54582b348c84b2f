/*
 * Writes the names and texts of entries and carries them to the places that repeat them: the links
 * on both sides, the private copies and, for the post office's own name, the unique id in other
 * store files. RenameEntry and SetEntryText check and write the entry within the current change,
 * then queue steps that call the Mirror functions in each owner's mailbox. Those make the same
 * write there but spread it no further than the links.
 */
#include "directory/entries/entry_texts.h"

#include <string>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "core/session/stored_setting.h"
#include "core/values/name_text.h"
#include "directory/entries/entry_limits.h"
#include "directory/entries/private_copies.h"
#include "directory/links/link_record.h"
#include "postoffice/settings.h"
#include "store/indexes/index_search.h"
#include "store/records/record_calls.h"
#include "store/records/store_file_reference.h"
#include "store/unique_id.h"

namespace ko {
namespace {

ApiError RewriteLinks(std::vector<LinkRecord> links, const FieldList& fields) {
  for (LinkRecord& link : links) {
    KO_RETURN_IF_ERROR(link.record.SetAll(fields));
    KO_RETURN_IF_ERROR(link.record.Commit());
  }
  return ApiError::kOk;
}

// Links repeat the name of both their ends. The entry is the source of its outgoing links and the
// target of its incoming ones, so each group gets the name in a different field.
ApiError WriteEntryName(const DirectoryChange& change, RecordCursor& entry, std::string_view name) {
  KO_RETURN_IF_ERROR(entry.Set(FieldTag::kName, name));
  KO_RETURN_IF_ERROR(change.CommitEntry(entry));

  KO_ASSIGN_OR_RETURN(auto outgoing, LinksFrom(change.store(), entry.reference()));
  KO_RETURN_IF_ERROR(RewriteLinks(std::move(outgoing), {{FieldTag::kSourceName, name}}));

  FieldList of_target = {{FieldTag::kTargetName, name}};
  if (!change.is_public()) {
    // In a private directory the incoming links carry the entry's change number too. It is read
    // only after CommitEntry, so that they get the number the committed record holds.
    KO_ASSIGN_OR_RETURN(const uint32_t number, entry.Number(FieldTag::kChangeNumber));
    of_target.push_back({FieldTag::kChangeNumber, number});
  }
  KO_ASSIGN_OR_RETURN(auto incoming, LinksTo(change.store(), entry.reference()));
  return RewriteLinks(std::move(incoming), of_target);
}

ApiError WriteEntryText(const DirectoryChange& change, RecordCursor& entry, FieldTag field,
                        std::string_view text) {
  KO_RETURN_IF_ERROR(text.empty() ? DeleteField(entry, field) : WriteTextField(entry, field, text));
  return change.CommitEntry(entry);
}

// A user's UTF-16 name is kept in two parts, like the 8-bit one.
std::string StoredEntryText(EntryKind kind, FieldTag field, std::string_view text) {
  if (kind != EntryKind::kUser || field != FieldTag::kWideName) return std::string(text);
  std::string parts = SplitAtComma(text, kCodePageUtf16);
  // Takes the last UTF-16 unit off the split name, since names are stored without their final
  // terminator. The split text must hold at least one unit, for an empty name too.
  parts.resize(parts.size() - UnitSize(kCodePageUtf16));
  return parts;
}

ApiResult<DirectoryRecord> OpenMirrorEntry(const DirectoryChange& change, RecordId entry,
                                           RecordId source) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord mirror, change.OpenEntry(entry));
  // An entry the owner made has a public_entry of 0 and passes with any source. For a copy, source
  // is only tested for 0 and not compared with public_entry.
  if (mirror.public_entry != 0 && source == 0) return ApiError::kNotPermitted;
  return mirror;
}

void StampFileAfterCommit(DirectoryChange& change, StoreFileId file, FieldList ids) {
  // The step opens the file itself and closes it explicitly, so that a failure to close becomes
  // its answer. The fields are moved into the step because the caller's list is gone when it runs.
  change.AfterCommit([&store = change.store(), file, ids = std::move(ids)]() -> ApiError {
    KO_ASSIGN_OR_RETURN(auto opened, StoreFileReference::Open(store, file));
    KO_RETURN_IF_ERROR(StoreFields(store, {file, kFileRecord}, ids));
    return MapStatusToApiError(opened.Close());
  });
}

// The post office record gets the id within the change. The other files are stamped by steps after
// the commit, so a change that is given up leaves them with the old id.
ApiError SpreadUniqueId(DirectoryChange& change, uint32_t id) {
  const Field first = {FieldTag::kUniqueId, id};
  KO_RETURN_IF_ERROR(StoreFields(change.store(), kPostOfficeRecord, {first}));
  StampFileAfterCommit(change, kDictionaryFile, {first});
  StampFileAfterCommit(change, kMessageIndexFile, {first, {FieldTag::kSecondUniqueId, id}});

  // Mailbox files are found through the entries that name them, one step for each entry whose
  // mailbox is not 0.
  KO_ASSIGN_OR_RETURN(const auto owners,
                      CollectRecords(change.store(), {kDirectoryFile, kEntriesByMailbox}));
  for (const RecordReference owner : owners) {
    KO_ASSIGN_OR_RETURN(const uint32_t mailbox,
                        GetRecordValue(change.store(), owner, FieldTag::kMailbox));
    if (mailbox != 0) StampFileAfterCommit(change, StoreFileId(mailbox), {first});
  }
  return ApiError::kOk;
}

}  // namespace

ApiError RenameEntry(DirectoryChange& change, RecordId entry, std::string_view name) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord renamed, change.OpenEntry(entry));
  KO_RETURN_IF_ERROR(CheckNameSize(renamed.kind, name));
  // Passing the entry as the exception keeps its own present name from counting as taken.
  KO_RETURN_IF_ERROR(CheckNameIsFree(change, renamed.kind, name, entry));
  KO_RETURN_IF_ERROR(WriteEntryName(change, renamed.record, name));
  // The step runs after the commit, when the caller's text may be gone, so it holds its own copy
  // of the name.
  return ChangePrivateCopies(
      change, entry, [entry, name = std::string(name)](DirectoryChange& mailbox, RecordId copy) {
        // Where the owner has used the name for another entry, the copy keeps its old one.
        const ApiError outcome = RenameMirrorEntry(mailbox, copy, entry, name);
        return outcome == ApiError::kDuplicate ? ApiError::kOk : outcome;
      });
}

ApiError PropagatePostOfficeName(DirectoryChange& change, std::string_view name) {
  // The rename comes first: a name that is too long or taken fails here, before any unique id is
  // written.
  KO_RETURN_IF_ERROR(RenameEntry(change, change.session().PostOfficeId(), name));
  return SpreadUniqueId(change, MakeUniqueIdFromName(name));
}

ApiError SetEntryText(DirectoryChange& change, RecordId entry, FieldTag field,
                      std::string_view text) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord changed, change.OpenEntry(entry));
  const std::string stored = StoredEntryText(changed.kind, field, text);
  // The limit is applied to the stored form, which can differ in length from the given text.
  KO_RETURN_IF_ERROR(CheckTextSize(field, stored));
  KO_RETURN_IF_ERROR(WriteEntryText(change, changed.record, field, stored));
  return ChangePrivateCopies(change, entry, [=](DirectoryChange& mailbox, RecordId copy) {
    // The copies get the text as already split. SetMirrorEntryText writes what it is given and
    // must not be handed the unsplit name.
    return SetMirrorEntryText(mailbox, copy, entry, field, stored);
  });
}

ApiError RenameMirrorEntry(DirectoryChange& change, RecordId entry, RecordId source,
                           std::string_view name) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord mirror, OpenMirrorEntry(change, entry, source));
  KO_RETURN_IF_ERROR(CheckNameSize(mirror.kind, name));
  // Looks only at entries of the same kind, so a user and a post office in a private directory may
  // share a name, which RenameEntry refuses.
  KO_RETURN_IF_ERROR(CheckNameIsFreeInKind(change, mirror.kind, name, entry));
  return WriteEntryName(change, mirror.record, name);
}

ApiError SetMirrorEntryText(DirectoryChange& change, RecordId entry, RecordId source,
                            FieldTag field, std::string_view text) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord mirror, OpenMirrorEntry(change, entry, source));
  KO_RETURN_IF_ERROR(CheckTextSize(field, text));
  return WriteEntryText(change, mirror.record, field, text);
}

ApiError SetAddressText(DirectoryChange& change, RecordId entry, std::string_view text) {
  KO_ASSIGN_OR_RETURN(DirectoryRecord changed, change.OpenEntry(entry));
  return WriteEntryText(change, changed.record, FieldTag::kAddressText, text);
}

}  // namespace ko
