// Bob's mailbox, with short ways to make folders in it and to put mail into them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/record_ids.h"
#include "support/api_fixture.h"

namespace ko::test {

class FolderTest : public MailTest {
 protected:
  ApiHandle Folder(uint32_t id) const {
    return ApiHandle(KoOpenFromID(bob_, id, KO_OBJECT_FOLDERS, 0));
  }
  ApiHandle Children(uint32_t parent) const {
    return bob_.OpenUnder(Folder(parent), KO_TYPE_FOLDERS);
  }
  ApiHandle Messages(uint32_t folder) const {
    return bob_.OpenUnder(Folder(folder), KO_TYPE_MESSAGES);
  }
  std::vector<std::string> Subjects(uint32_t folder) const {
    return Messages(folder).Texts(KO_ATTR_SUBJECT);
  }

  uint32_t MakeFolder(const std::string& name, uint32_t parent = kUserFoldersRoot) const {
    const ApiHandle folders = Children(parent);
    RequireOk(KoCreate(folders, name.c_str()), name);
    return KoCurrent(folders);
  }

  // Answers the id of the new entry, which is unread.
  uint32_t Store(const std::string& subject, uint32_t folder, uint32_t options = 0) const {
    const ApiHandle message = Compose(bob_, {.subject = subject, .items = {{"text", subject}}});
    RequireOk(KoStoreMessageInFolder(message, Folder(folder), options | KO_STORE_UNREAD), subject);
    return message.Number(KO_ATTR_FILED_COPY);
  }

  // The folders beneath `parent` with their subjects, as "Work(plan Old(memo))".
  std::string Outline(uint32_t parent = kUserFoldersRoot) const {
    std::vector<std::string> parts = Subjects(parent);
    for (const uint32_t child : Children(parent).Ids()) {
      parts.push_back(Folder(child).Text(KO_ATTR_NAME) + "(" + Outline(child) + ")");
    }
    std::string outline;
    for (const std::string& part : parts) outline += (outline.empty() ? "" : " ") + part;
    return outline;
  }
};

}  // namespace ko::test
