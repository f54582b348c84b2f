#include "support/api_fixture.h"

namespace ko::test {
namespace {

using AdministrationTest = ApiTest;
using testing::ElementsAre;

TEST_F(AdministrationTest, ShutdownCompletesWhenTheLastUserHasLeftAndStartupAdmitsAgain) {
  ApiSession ann = office_.NewUser("Smith, Ann");
  const ApiSession administrator = office_.Administrator();
  uint16_t shut_down = 7;
  int16_t minutes_left = 7;
  uint16_t complete = 7;
  EXPECT_EQ(KoShutdownPO(ann, 10), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoIsPOShutdown(ann, &shut_down, &minutes_left), KO_OK);
  EXPECT_EQ(shut_down, 0);
  EXPECT_EQ(KoIsPOShutdown(ApiSession(office_.path()), &shut_down, &minutes_left), KO_ERR_FAILED);

  ASSERT_EQ(KoShutdownPO(administrator, 10), KO_OK);
  clock_.Advance(3 * 60'000);
  EXPECT_EQ(KoIsPOShutdown(ann, &shut_down, &minutes_left), KO_OK);
  EXPECT_EQ(shut_down, 1);
  EXPECT_EQ(minutes_left, 7);
  EXPECT_EQ(KoOpenSession(office_.path().c_str()), nullptr);
  EXPECT_EQ(KoStartupPO(ann), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoIsPOShutdownComplete(ann, &complete), KO_ERR_NOT_PERMITTED);
  EXPECT_EQ(KoIsPOShutdownComplete(administrator, &complete), KO_OK);
  EXPECT_EQ(complete, 0);

  ann.Close();
  EXPECT_EQ(KoIsPOShutdownComplete(administrator, &complete), KO_OK);
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(KoStartupPO(administrator), KO_OK);
  EXPECT_EQ(KoLoginType(office_.LogIn("Ann Smith")), KO_LOGIN_USER);
}

TEST_F(AdministrationTest, DirectoryCallsActOnTheListBehindAView) {
  office_.AddEntry("Branch", KO_LETTER_POST_OFFICE);
  office_.AddUser("Smith, Ann");
  const ApiSession administrator = office_.Administrator();
  const ApiHandle view(KoOpenExtended(administrator, nullptr, KO_TYPE_DIRECTORY, nullptr));
  view.GoTo("Smith, Ann");
  EXPECT_EQ(KoDirChangeAddress(view, "Branch", 1), KO_OK);
  EXPECT_EQ(view.Text(KO_ATTR_LOCATION_NAME), "Branch");

  view.GoTo("Branch");
  uint32_t flags = 0x10;
  uint16_t is_default = 0;
  EXPECT_EQ(KoDirSetPropFlags(view, &flags, &is_default), KO_OK);
  flags = 0;
  EXPECT_EQ(KoDirGetPropFlags(view, &flags, &is_default), KO_OK);
  EXPECT_EQ(flags, 0x10U);
  EXPECT_EQ(is_default, 0);
  const uint16_t yes = 1;
  EXPECT_EQ(KoDirSetPropFlags(view, &flags, &yes), KO_OK);
  EXPECT_EQ(flags, 0x11U);  // the default
  EXPECT_EQ(KoDirGetPropFlags(view, &flags, &is_default), KO_OK);
  EXPECT_EQ(is_default, 1);

  EXPECT_EQ(KoDestroyCascade(view, &yes), KO_OK);
  EXPECT_THAT(view.Names(), ElementsAre("Central"));
}

}  // namespace
}  // namespace ko::test
