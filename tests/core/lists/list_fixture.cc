/*
 * Writes folder records straight into a session's mailbox and opens them again, either as a cursor
 * on one folder or as a list of one parent's children. A folder is committed before its identifier
 * is answered, so cursors and lists opened afterwards can find it. The public steps pass their
 * results through RequireStep, so tests receive plain values.
 */
#include "core/lists/list_fixture.h"

#include "support/require_step.h"

namespace ko::test {
namespace {

class ChildFolders : public RecordList {
 public:
  static ApiResult<std::unique_ptr<RecordList>> Open(Session& session, RecordId parent) {
    std::unique_ptr<ChildFolders> list(new ChildFolders(session));
    // The parent is the first part of the key, so the prefix keeps the walk among one parent's
    // children, and names are looked up in the part after it.
    KO_RETURN_IF_ERROR(list->Init({.index = kFoldersByParent,
                                   .prefix = KeyStartsWith({parent}),
                                   .names = NameLookup{.key_part = 1}}));
    return list;
  }

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override {
    static constexpr FieldAttribute kFields[] = {
        {KO_ATTR_NAME, FieldTag::kFolderName},
        {KO_ATTR_NAME_SIZE, FieldTag::kFolderName, FieldForm::kSize},
    };
    if (const auto* field = FindAttribute(kFields, id)) return ReadCurrentField(*field);
    return RecordList::GetAttribute(id);
  }

 private:
  explicit ChildFolders(Session& session)
      : RecordList(session, KO_OBJECT_FOLDERS, session.MailboxFileId()) {}
};

Result<RecordId> WriteFolder(Session& session, const FieldList& fields, uint32_t flags) {
  PostOfficeHandle& store = session.GetPostOfficeHandle();
  KO_ASSIGN_OR_RETURN(auto change, StoreChange::Begin(store, session.MailboxFileId()));
  // The record is committed first and the enclosing change second; a failure at either step
  // returns the error and no identifier.
  KO_ASSIGN_OR_RETURN(auto folder, CreateRecord(store, session.MailboxFileId(), RecordType::kFolder,
                                                fields, {.user_flags = flags}));
  KO_RETURN_IF_ERROR(folder.Commit());
  KO_RETURN_IF_ERROR(change.Commit());
  return folder.id();
}

}  // namespace

RecordId ListFixture::CreateFolder(Session& session, std::string_view name, RecordId parent,
                                   uint32_t flags) {
  FieldList fields = {{FieldTag::kParent, parent}, {FieldTag::kFolderName, name}};
  // These counters are stored as zeros rather than left absent, so a new folder has the fields
  // from the start.
  for (const FieldTag tag : {FieldTag::kLastSequenceNumber, FieldTag::kMessageCount,
                             FieldTag::kTotalSize, FieldTag::kUnreadCount, FieldTag::kUnreadSize}) {
    fields.push_back({tag, 0U});
  }
  return RequireStep(WriteFolder(session, fields, flags));
}

RecordCursor ListFixture::OpenFolder(Session& session, RecordId folder) {
  return RequireStep(OpenRecord(session.GetPostOfficeHandle(), {session.MailboxFileId(), folder}));
}

std::unique_ptr<RecordList> ListFixture::OpenChildren(Session& session, RecordId parent) {
  return RequireStep(ChildFolders::Open(session, parent));
}

}  // namespace ko::test
