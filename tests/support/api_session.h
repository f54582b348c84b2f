// Sessions and post offices, made by the exported calls alone. They work on any clock and file
// system, and in a child process too. A step that fails throws, which ends the test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/api_handle.h"
#include "support/post_office_fixture.h"
#include "support/temp_directory.h"

namespace ko::test {

// The password of every user for whom a test names none.
inline const std::string kUserPassword = "Letmein9";

// `first`, and after them the options with which every test's post office admits an application.
std::vector<KoOption> ApplicationOptions(std::vector<KoOption> first = {});
// `first`, and after them all that KoCreateLanPO needs. They point into `directory`.
std::vector<KoOption> CreationOptions(const std::string& directory,
                                      std::vector<KoOption> first = {});

// Logs out and closes when it goes. Declare it before the handles that are opened on it.
class ApiSession : public ApiHandle {
 public:
  ApiSession() = default;
  // Not logged in.
  explicit ApiSession(const std::string& path, std::vector<KoOption> options = {},
                      uint32_t mode = KO_SESSION_PLAIN);
  ApiSession(const std::string& path, const std::string& name, const std::string& password);

  // KoOpen. `TryOpen` holds null where `Open` throws.
  ApiHandle Open(uint32_t type, const void* parent = nullptr) const;
  ApiHandle TryOpen(uint32_t type, const void* parent = nullptr) const;
  // The answer owns its parent: `OpenUnder(Open(KO_TYPE_FOLDER_SUMMARY), KO_TYPE_MESSAGES)`.
  ApiHandle OpenUnder(ApiHandle parent, uint32_t type) const;
  // Opens the list and goes to the item of that name.
  ApiHandle OpenAt(uint32_t type, const std::string& name, const void* parent = nullptr) const;
};

// A new post office in a temporary directory. Nothing stays open between calls, so children may be
// started and shutdowns complete.
class ApiPostOffice : public TempDirectory {
 public:
  // By KoCreateLanPO, or by KoCreateMobilePO when the options name a user.
  explicit ApiPostOffice(std::string_view name = kPostOfficeName,
                         std::vector<KoOption> options = {});

  const std::string& name() const { return name_; }

  ApiSession Administrator() const;
  ApiSession LogIn(const std::string& name, const std::string& password = kUserPassword) const;
  ApiSession Guest() const;

  // Adds a local user, as "Smith, Ann", and answers the id of his entry.
  uint32_t AddUser(const std::string& name, const std::string& password = kUserPassword) const;
  // The same for an entry of any KO_LETTER_.
  uint32_t AddEntry(const std::string& name, char letter, const char* location = nullptr,
                    const char* password = nullptr) const;
  // Adds the user and logs him in.
  ApiSession NewUser(const std::string& name) const;

 private:
  std::string name_;
};

}  // namespace ko::test
