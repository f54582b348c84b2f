// A post office whose administrator is logged in and has the whole directory open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/api_fixture.h"

namespace ko::test {

using NameList = std::vector<std::string>;

// Takes the words by value so that it can append the 0 that ends the list. An empty list passes
// just that 0.
inline ApiHandle OpenFilteredDirectory(const ApiSession& session, std::vector<uint32_t> words,
                                       KoHandle parent = nullptr) {
  words.push_back(0);
  return ApiHandle(KoOpenFiltered(session, parent, KO_TYPE_FILTERED_DIRECTORY, words.data()));
}

// Walks from last to first but puts each name in front, so a walk over C, B, A answers A, B, C,
// which can be compared with a forward listing.
inline NameList NamesBackwards(const ApiHandle& list) {
  NameList names;
  for (uint32_t id = KoLast(list); id != 0; id = KoPrev(list)) {
    names.insert(names.begin(), list.Text(KO_ATTR_NAME));
  }
  return names;
}

// The helpers share all_ and move its position, so a test must not count on where it stood before
// a call.
class DirectoryTest : public ApiTest {
 protected:
  // Answers the new entry's id.
  uint32_t Add(const std::string& name, char letter, const char* location = nullptr) const {
    RequireOk(KoDirCreate(all_, name.c_str(), static_cast<uint16_t>(letter), nullptr, location,
                          kUserPassword.c_str()),
              name);
    return KoCurrent(all_);
  }

  // The same for a KO_CREATE_ code.
  uint32_t Make(const std::string& name, uint32_t code) const {
    RequireOk(KoAdd(all_, nullptr, code, name.c_str()), name);
    return all_.GoTo(name);
  }

  // Answers the shared handle, not a copy. After a second At, the first reference stands at the
  // second name too.
  const ApiHandle& At(const std::string& name) const {
    all_.GoTo(name);
    return all_;
  }

  // A new user with these KO_RIGHT_ bits, logged in.
  ApiSession UserWith(const std::string& name, uint32_t rights) const {
    Add(name, KO_LETTER_USER);
    if (rights != 0) {
      const ApiHandle holders = administrator_.Open(KO_TYPE_RIGHTS_LINKS);
      // Add has left all_ on the new user, and that position tells whom to add. Nothing may move
      // all_ in between.
      RequireOk(KoAdd(holders, all_, 0, nullptr));
      RequireOk(holders.Set(KO_ATTR_RIGHTS, rights));
    }
    return office_.LogIn(name);
  }

  KoError TryLogIn(const std::string& name, const std::string& password = kUserPassword) const {
    return KoLoginSession(ApiSession(office_.path()), name.c_str(), password.c_str());
  }

  // Declared before all_, which is opened from it and is therefore destroyed first.
  ApiSession administrator_ = office_.Administrator();
  ApiHandle all_ = administrator_.Open(KO_TYPE_FILTERED_DIRECTORY);
};

}  // namespace ko::test
