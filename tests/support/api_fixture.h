// The fixture of the tests that go through the exported calls.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/api_mail.h"
#include "support/api_session.h"
#include "support/fake_clock.h"
#include "support/faulty_file_system.h"
#include "support/post_office_checker.h"
#include "support/scoped_environment.h"

namespace ko::test {

// A post office made by KoCreateLanPO, on a fake clock and a file system that takes faults. It must
// pass the checker when the test ends. The temporary directories of its sessions lie in `temp_`.
class ApiTest : public testing::Test {
 protected:
  void TearDown() override {
    faults_.Reset();
    if (final_check_) {
      EXPECT_THAT(CheckWholePostOffice(office_.path(), leftovers_), testing::IsEmpty());
    }
  }
  // For a test that damages the files on purpose.
  void SkipFinalCheck() { final_check_ = false; }
  // For one whose failed writes or killed processes may strand a hold, a mailbox or the like.
  void AllowLeftovers() { leftovers_ = Leftovers::kAreAllowed; }

  FakeClock clock_;
  FaultyFileSystem faults_;
  TempDirectory temp_;
  ScopedEnvironment temp_variable_{"TMP", temp_.path()};
  ApiPostOffice office_;

 private:
  bool final_check_ = true;
  Leftovers leftovers_ = Leftovers::kAreFaults;
};

// The same with three users, each logged in to a session of their own.
class MailTest : public ApiTest {
 protected:
  static inline const std::string kAnn = "Smith, Ann";
  static inline const std::string kBob = "Jones, Bob";
  static inline const std::string kCat = "Young, Cat";

  ApiSession ann_ = office_.NewUser(kAnn);
  ApiSession bob_ = office_.NewUser(kBob);
  ApiSession cat_ = office_.NewUser(kCat);
};

}  // namespace ko::test
