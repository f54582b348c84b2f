// A user who is logged in, and whose folders are the records that the tests of lists walk.
#pragma once

#include <memory>
#include <string_view>

#include "core/lists/folder_totals.h"
#include "core/lists/record_list.h"
#include "support/model_list.h"
#include "support/session_fixture.h"

namespace ko::test {

struct MatchCase {
  AttributeId id;
  AttributeInput value;
  MatchFlags flags;
  ItemId found;
};

class ListFixture : public SessionTest {
 protected:
  Session& session() { return *session_; }
  PostOfficeHandle& store() { return session_->GetPostOfficeHandle(); }
  std::unique_ptr<Session> OpenAsUser() const { return OpenAs("Ann Smith"); }

  RecordId AddFolder(std::string_view name, RecordId parent = kUserFoldersRoot,
                     uint32_t flags = 0) {
    return CreateFolder(session(), name, parent, flags);
  }

  static RecordId CreateFolder(Session& session, std::string_view name, RecordId parent,
                               uint32_t flags = 0);
  static RecordCursor OpenFolder(Session& session, RecordId folder);
  // The list answers KO_ATTR_NAME and KO_ATTR_NAME_SIZE.
  static std::unique_ptr<RecordList> OpenChildren(Session& session, RecordId parent);

  const TestEntry user_ = office_.AddUser("Smith, Ann");

 private:
  const std::unique_ptr<Session> session_ = OpenAsUser();
};

}  // namespace ko::test
