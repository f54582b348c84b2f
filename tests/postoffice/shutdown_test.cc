#include "postoffice/shutdown.h"

#include "login_fixture.h"
#include "platform/file_names.h"
#include "postoffice/settings.h"
#include "postoffice/shutdown_marker.h"
#include "store/records/containers.h"
#include "support/require_step.h"

namespace ko::test {
namespace {

class ShutdownTest : public LoginFixture {
 protected:
  Login LogInAsAdministrator() {
    return RequireStep(LoginUser(*post_office_, kPostOfficeName, Typing(kAdministratorPassword)));
  }
  uint16_t MinutesLeft() const {
    const ShutdownState state = RequireStep(IsPostOfficeShutdown(office_.path()));
    EXPECT_TRUE(state.shut_down);
    return state.minutes_left;
  }
};

TEST_F(ShutdownTest, RefusesNewSessionsAndCountsDownUntilTheStartup) {
  LogInAsAdministrator();
  clock_.Set({2001, 2, 3, 14, 5, 0});
  EXPECT_EQ(StartupPostOffice(*post_office_), Status::kNotShutDown);
  EXPECT_EQ(ShutdownPostOffice(*post_office_, 181), Status::kDelayTooLong);
  ASSERT_OK(ShutdownPostOffice(*post_office_, 30));
  EXPECT_EQ(ShutdownPostOffice(*post_office_, 180), Status::kAlreadyShutDown);
  EXPECT_EQ(office_.Read(kShutdownMarkerName), "30\r\n14:05\r\n");

  clock_.Advance(15 * kMillisecondsPerMinute);
  EXPECT_EQ(MinutesLeft(), 15);
  clock_.Advance(20 * kMillisecondsPerMinute);
  EXPECT_EQ(MinutesLeft(), 0);
  EXPECT_THAT(office_.TryOpen(), FailsWith(Status::kShutDown));
  EXPECT_OK(office_.TryOpen({.flags = {.ignore_shutdown = true}}));

  ASSERT_OK(StartupPostOffice(*post_office_));
  EXPECT_THAT(IsPostOfficeShutdown(office_.path()), IsOkAndHolds(ShutdownState{}));
  EXPECT_OK(office_.TryOpen());
}

TEST_F(ShutdownTest, NeedsAnAdministratorWhoIsStillLoggedIn) {
  ASSERT_OK(LogoutUser(*post_office_, LogInAsAdministrator().mailbox));
  EXPECT_EQ(ShutdownPostOffice(*post_office_, 5), Status::kNotAdministrator);

  ASSERT_OK(LoginUser(*post_office_, kJane, Typing("Secret")));
  EXPECT_EQ(StartupPostOffice(*post_office_), Status::kNotAdministrator);
  EXPECT_THAT(IsPostOfficeShutdownComplete(*post_office_), FailsWith(Status::kNotAdministrator));
  ASSERT_OK(LogoutUser(*post_office_, jane_.mailbox));

  office_.SetField(kPostOfficeRecord, FieldTag::kAdministratorUser, jane_.id);
  ASSERT_OK(LoginUser(*post_office_, kJane, Typing("Secret")));
  EXPECT_OK(ShutdownPostOffice(*post_office_, 5));
}

TEST_F(ShutdownTest, IsCompleteWhenTheLastOtherHandleHasClosed) {
  LogInAsAdministrator();
  auto other = office_.Open();
  EXPECT_THAT(IsPostOfficeShutdownComplete(*post_office_), IsOkAndHolds(false));
  ASSERT_OK(ClosePostOffice(std::move(other)));
  EXPECT_THAT(IsPostOfficeShutdownComplete(*post_office_), IsOkAndHolds(true));

  for (const StoreFileId file : {kDirectoryFile, kMessageIndexFile}) {
    EXPECT_OK(LockStoreFile(store(), file));
    EXPECT_OK(UnlockStoreFile(store(), file));
  }
}

TEST_F(ShutdownTest, ReadsAMarkerWrittenByHand) {
  clock_.Set({2001, 2, 3, 14, 8, 0});
  for (const std::string_view text : {"10\n14:05", "10 205p", " 10\r\nat 2:05 PM", "10,1405"}) {
    office_.Write(kShutdownMarkerName, text);
    EXPECT_EQ(MinutesLeft(), 7) << text;
  }

  clock_.Set({2001, 2, 4, 0, 5, 0});
  office_.Write(kShutdownMarkerName, "30\r\n23:50\r\n");
  EXPECT_EQ(MinutesLeft(), 15);
}

TEST_F(ShutdownTest, AGarbledMarkerGivesFiveMinutesFromItsLastChange) {
  for (const std::string& text :
       std::vector<std::string>{"", "30", "30 25:00", "30 1:261", "181 14:05", "-1 14:05",
                                std::string(999, '9'), std::string(99, '\xFF')}) {
    office_.Write(kShutdownMarkerName, text);
    const TimeValue changed = RequireStep(qFileGetTime(office_.PathOf(kShutdownMarkerName)));
    clock_.Advance(qvTimeDiffMS(changed, qvGetCurrentTime()) + 2 * kMillisecondsPerMinute);
    EXPECT_EQ(MinutesLeft(), 3) << text;
    EXPECT_THAT(office_.TryOpen(), FailsWith(Status::kShutDown));
  }
}

}  // namespace
}  // namespace ko::test
