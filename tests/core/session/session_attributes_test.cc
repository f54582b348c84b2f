#include "core/lists/list.h"
#include "core/session/post_office_properties.h"
#include "core/session/registered_session.h"
#include "postoffice/bodies/message_records.h"
#include "postoffice/settings.h"
#include "store/current_time.h"
#include "store/records/containers.h"
#include "support/child_process.h"
#include "support/session_fixture.h"

namespace ko::test {
namespace {

constexpr uint32_t kOwnLogin = 0;

// A setting, a value for it, where that is stored, and the right that it takes.
struct SettingCase {
  AttributeId id;
  uint32_t value;
  uint16_t field;
  uint32_t stored_bits;
  uint32_t right;
};

constexpr SettingCase kSettingCases[] = {
    {0x20000038, 1, 218, 0x1, 0x10},           {0x2000003D, 1, 218, 0x2, kOwnLogin},
    {0x20400001, 0, 218, 0x4, 0x10},           {0x20000019, 0, 218, 0x8, 0x10},
    {0x2000003E, 1, 218, 0x10, 0x8},           {0x20000039, 1, 218, 0x20, 0x10},
    {0x20000037, 1, 218, 0x40, 0x10},          {0x2000003F, 1, 218, 0x80, kOwnLogin},
    {0x20000040, 1, 218, 0x100, kOwnLogin},    {0x20000041, 1, 218, 0x200, kOwnLogin},
    {0x20000042, 1, 218, 0x400, kOwnLogin},    {0x20000043, 1, 218, 0x800, kOwnLogin},
    {0x2000001F, 1, 218, 0x1000, kOwnLogin},   {0x20000045, 1, 218, 0x2000, 0x10},
    {0x2000004B, 1, 229, 0x1, 0x20},           {0x2000002F, 1, 229, 0x2, 0x20},
    {0x20000030, 1, 229, 0x4, 0x20},           {0x20000031, 1, 229, 0x8, 0x20},
    {0x20000032, 1, 229, 0x10, 0x20},          {0x40000052, 52, 230, 52, 0x20},
    {0x40000053, 53, 231, 53, 0x20},           {0x40000055, 55, 232, 55, 0x10},
    {0x40000056, 56, 233, 56, 0x10},           {0x40000057, 57, 234, 57, 0x10},
    {0x40000058, 58, 236, 58, 0x10},           {0x40000059, 59, 235, 59, 0x10},
    {0x4000005B, 1 << 20, 281, 1 << 20, 0x10}, {0x4000005C, 61, 282, 61, 0x10},
    {0x4000005D, 62, 283, 62, 0x10},           {0x30000001, 1, 224, 0x2, 0x10},
    {0x30000002, 1, 224, 0x4, 0x10},           {0x20000033, 1, 224, 0x8, 0x10},
    {0x20000034, 1, 224, 0x10, 0x10},          {0x30000004, 5, 225, 5, 0x10},
    {0x30000008, 90, 226, 90, 0x10},           {0x30000010, 3, 227, 3, 0x10},
};

// A session together with its properties handle.
class SettingHandles {
 public:
  explicit SettingHandles(std::unique_ptr<Session> session) : session_(std::move(session)) {}

  Session& session() { return *session_; }
  Handle& For(const SettingCase& c) {
    const bool is_password_rule = c.field >= 224 && c.field <= 227;
    return is_password_rule ? static_cast<Handle&>(properties_) : *session_;
  }
  uint32_t Stored(const SettingCase& c) {
    return GetPostOfficeSetting(session_->GetPostOffice(), FieldTag{c.field}).value_or(0);
  }

 private:
  std::unique_ptr<Session> session_;
  PostOfficeProperties properties_{*session_};
};

class SessionAttributesTest : public SessionTest {
 protected:
  std::unique_ptr<Session> OpenRegistered() const {
    return *RegisteredSession::Open(office_.path(), TestOptions(), TestServices(grants_));
  }

  const TestEntry ann_ = office_.AddUser("Smith, Ann");
};

TEST_F(SessionAttributesTest, EverySettingChangesItsOwnBitsAndReadsBackInAnotherProcess) {
  {
    SettingHandles writer(OpenAsAdministrator());
    for (const SettingCase& c : kSettingCases) {
      const uint32_t before = writer.Stored(c);
      EXPECT_THAT(writer.For(c).GetNumber(c.id), IsOkAndHolds(c.value == 0 ? 1 : 0)) << c.id;
      ASSERT_OK(writer.For(c).SetAttribute(c.id, c.value)) << c.id;
      EXPECT_EQ(writer.Stored(c) ^ before, c.stored_bits) << c.id;
    }
  }
  ChildProcess other([&] {
    SettingHandles reader(OpenAsAdministrator());
    for (const SettingCase& c : kSettingCases) {
      EXPECT_THAT(reader.For(c).GetNumber(c.id), IsOkAndHolds(c.value)) << c.id;
    }
    EXPECT_THAT(reader.session().GetNumber(KO_ATTR_SEND_UPDATES_ALIAS), IsOkAndHolds(1));
  });
  EXPECT_EQ(other.Wait(), ChildEnd::kPassed);
}

TEST_F(SessionAttributesTest, ASetWithoutItsRightTouchesNoFile) {
  for (const uint32_t lacking :
       {KO_RIGHT_EXCHANGE, KO_RIGHT_SETTINGS, KO_RIGHT_DIRECTORY_UPDATES}) {
    grants_.rights[ann_.id] = KO_RIGHT_ALL & ~lacking;
    SettingHandles ann(OpenAs("Ann Smith"));
    for (const SettingCase& c : kSettingCases) {
      const bool permitted = (c.right & ~lacking) != 0;
      faults_.Reset();
      EXPECT_EQ(ann.For(c).SetAttribute(c.id, 0U),
                permitted ? ApiError::kOk : ApiError::kNotPermitted)
          << c.id;
      EXPECT_EQ(faults_.Count(FileOperation::kLock) > 0, permitted) << c.id;
    }
  }
}

TEST_F(SessionAttributesTest, WithoutALoginLittleIsReadAndNothingIsSet) {
  const auto session = Open();
  EXPECT_THAT(session->GetNumber(KO_ATTR_SESSION_CODE_PAGE), IsOkAndHolds(kCodePageOemUs));
  EXPECT_THAT(session->GetNumber(KO_ATTR_POST_OFFICE_ID), IsOkAndHolds(office_.own_entry().id));
  EXPECT_THAT(session->GetText(KO_ATTR_POST_OFFICE_NAME), FailsWith(ApiError::kFailed));
  EXPECT_THAT(session->GetNumber(KO_ATTR_SESSION_TOKEN), FailsWith(ApiError::kFailed));
  EXPECT_EQ(session->SetAttribute(KO_ATTR_AUTO_RECEIPT, 0U), ApiError::kNotLoggedIn);

  PostOfficeProperties properties(*session);
  EXPECT_THAT(properties.GetAttrSize(KO_PROPERTY_LOCKOUT_LIMIT), IsOkAndHolds(2));
  EXPECT_OK(properties.GetNumber(KO_PROPERTY_LOCKOUT_LIMIT));
  EXPECT_EQ(properties.SetAttribute(KO_PROPERTY_LOCKOUT_LIMIT, 1U), ApiError::kNotPermitted);
}

TEST_F(SessionAttributesTest, TwoSessionsKeepEachOthersBitsOfOneWord) {
  const auto first = OpenAsAdministrator();
  const auto second = OpenAsAdministrator();
  ASSERT_OK(first->SetAttribute(KO_ATTR_COMPARE_OPTION, 1U));
  ASSERT_OK(second->SetAttribute(KO_ATTR_SITE_SWITCH_1, 1U));
  EXPECT_TRUE(second->CompareOption());
  ASSERT_OK(first->SetAttribute(KO_ATTR_COMPARE_OPTION, 0U));
  EXPECT_THAT(first->GetNumber(KO_ATTR_SITE_SWITCH_1), IsOkAndHolds(1));
  EXPECT_FALSE(first->CompareOption());
  EXPECT_EQ(first->CompareFlags(), kComparePostOfficeOption);
}

TEST_F(SessionAttributesTest, AFailedSetChangesNeitherTheFileNorTheSession) {
  const auto session = OpenAsAdministrator();
  faults_.Inject({.operation = FileOperation::kWrite, .file = "qvpods", .times = kLasting});
  EXPECT_EQ(session->SetAttribute(KO_ATTR_AUTOMATIC_UPDATES, 1U), ApiError::kFailed);
  faults_.Reset();
  EXPECT_FALSE(session->own_post_office().automatic_updates());
  const auto next = OpenAsAdministrator();
  EXPECT_FALSE(next->own_post_office().automatic_updates());
  EXPECT_OK(next->SetAttribute(KO_ATTR_AUTOMATIC_UPDATES, 1U));
}

TEST_F(SessionAttributesTest, TheAdministratorRenamesThePostOfficeAndNamesItsAdministratorUser) {
  const auto ann = OpenAs("Ann Smith");
  EXPECT_EQ(ann->SetAttribute(KO_ATTR_POST_OFFICE_NAME, "Mine"), ApiError::kNotPermitted);
  EXPECT_EQ(ann->SetAttribute(KO_ATTR_ADMINISTRATOR_ID, ann_.id), ApiError::kNotPermitted);
  EXPECT_THAT(ann->GetText(KO_ATTR_ADMINISTRATOR_NAME), FailsWith(ApiError::kFailed));

  const auto own = OpenAsAdministrator();
  EXPECT_EQ(own->SetAttribute(KO_ATTR_POST_OFFICE_NAME, ""), ApiError::kFailed);
  ASSERT_OK(own->SetAttribute(KO_ATTR_POST_OFFICE_NAME, "Main"));
  for (const RecordId no_entry : {0U, kFileRecord, 99999U}) {
    EXPECT_EQ(own->SetAttribute(KO_ATTR_ADMINISTRATOR_ID, no_entry), ApiError::kFailed);
    EXPECT_FALSE(IsStoreFileLocked(own->GetPostOfficeHandle(), kDirectoryFile));
  }
  ASSERT_OK(own->SetAttribute(KO_ATTR_ADMINISTRATOR_ID, ann_.id));

  EXPECT_THAT(ann->Refresh(), IsOkAndHolds(true));
  EXPECT_THAT(ann->GetText(KO_ATTR_POST_OFFICE_NAME), IsOkAndHolds("Main"));
  EXPECT_THAT(ann->GetAttrSize(KO_ATTR_POST_OFFICE_NAME), IsOkAndHolds(5));
  EXPECT_THAT(ann->GetText(KO_ATTR_USER_POST_OFFICE), IsOkAndHolds("Main"));
  EXPECT_THAT(ann->GetText(KO_ATTR_ADMINISTRATOR_NAME), IsOkAndHolds("Smith, Ann"));
}

TEST_F(SessionAttributesTest, TellsHowThePostOfficeStands) {
  const uint32_t creation_date = CurrentDate();
  clock_.Advance(kMillisecondsPerDay);
  const auto session = OpenAs("Ann Smith");
  EXPECT_THAT(session->GetNumber(KO_ATTR_CREATION_DATE), IsOkAndHolds(creation_date));
  EXPECT_THAT(session->GetText(KO_ATTR_LANGUAGE), IsOkAndHolds("en"));
  EXPECT_THAT(session->GetNumber(KO_ATTR_USER_STATUS), IsOkAndHolds(uint32_t{1}));
  uint32_t untouched = 77;
  ASSERT_OK(session->CopyAttributeTo(KO_ATTR_LIFETIME, &untouched));
  EXPECT_EQ(untouched, 77);

  ASSERT_OK_AND_ASSIGN(const uint32_t size, session->GetNumber(KO_ATTR_SHARED_FILES_SIZE));
  MessageTextCursor cursor{.text_length = 100000};
  ASSERT_OK(CreateMessageRecord(session->GetPostOffice(), cursor));
  EXPECT_THAT(session->GetNumber(KO_ATTR_STORED_MESSAGES), IsOkAndHolds(1));
  EXPECT_THAT(session->GetNumber(KO_ATTR_STORED_BYTES), IsOkAndHolds(cursor.range_length));
  EXPECT_THAT(session->GetNumber(KO_ATTR_SHARED_FILES_SIZE),
              IsOkAndHolds(testing::Gt(size + cursor.range_length)));
}

TEST_F(SessionAttributesTest, TextsComeInTheCodePageThatIsAskedFor) {
  office_.AddUser("Caf\x82, Zo\x89");
  const uint16_t latin1 = kCodePageAnsiLatin1;
  ASSERT_OK_AND_ASSIGN(
      const auto session,
      Session::Open(office_.path(), TestOptions({{KO_OPT_SESSION_CODE_PAGE, &latin1}}),
                    TestServices()));
  ASSERT_OK(LogIn(*session, "Zo\xEB Caf\xE9"));
  EXPECT_EQ(session->UserName(), "Zo\xEB Caf\xE9");

  ASSERT_OK(session->SetAttribute(KO_ATTR_FORCE_CODE_PAGE, 1U));
  EXPECT_THAT(session->GetAttributeInCodePage(*session, latin1, KO_ATTR_NAME, kSessionCodePage),
              IsOkAndHolds("Zo\x89 Caf\x82"));
  EXPECT_TRUE(session->ForcesCodePage());

  ASSERT_OK(session->SetAttribute(KO_ATTR_STORE_TEXT_CODE_PAGE, kCodePageOemUs));
  EXPECT_EQ(session->UserName(), "Zo\x89 Caf\x82");
}

TEST_F(SessionAttributesTest, ARegisteredSessionKeepsAnAdministratorsPreferences) {
  const auto session = OpenRegistered();
  EXPECT_THAT(session->GetNumber(KO_ATTR_POST_OFFICE_ID), FailsWith(ApiError::kFailed));
  EXPECT_EQ(session->SetAttribute(KO_ATTR_PREFERENCE_NUMBER_1, 1U), ApiError::kFailed);
  ASSERT_OK(LogIn(*session, kPostOfficeName, kAdministratorPassword));
  EXPECT_THAT(session->GetText(KO_ATTR_PREFERENCE_TEXT), IsOkAndHolds(""));
  const uint16_t on = 1;
  ASSERT_OK(session->SetAttribute(KO_ATTR_PREFERENCE_SWITCH_3,
                                  AttributeInput::FromCaller(KO_ATTR_PREFERENCE_SWITCH_3, &on)));
  ASSERT_OK(session->SetAttribute(KO_ATTR_PREFERENCE_NUMBER_3, 70000U));
  ASSERT_OK(session->SetAttribute(KO_ATTR_PREFERENCE_TEXT, "wide"));
  ASSERT_OK(session->SetAttribute(KO_ATTR_TRASH_ENABLED, 0U));
  EXPECT_EQ(session->SetAttribute(KO_ATTR_PREFERENCE_UNSUPPORTED_2, 1U), ApiError::kUnsupported);

  const auto later = OpenRegistered();
  ASSERT_OK(LogIn(*later, kPostOfficeName, kAdministratorPassword));
  EXPECT_THAT(later->GetNumber(KO_ATTR_PREFERENCE_SWITCH_3), IsOkAndHolds(1));
  EXPECT_THAT(later->GetNumber(KO_ATTR_PREFERENCE_SWITCH_4), IsOkAndHolds(0));
  EXPECT_THAT(later->GetNumber(KO_ATTR_PREFERENCE_NUMBER_3), IsOkAndHolds(70000));
  EXPECT_THAT(later->GetText(KO_ATTR_PREFERENCE_TEXT), IsOkAndHolds("wide"));
  EXPECT_THAT(later->GetNumber(KO_ATTR_PREFERENCE_TEXT_SIZE), IsOkAndHolds(5));
  EXPECT_THAT(later->GetNumber(KO_ATTR_TRASH_ENABLED), IsOkAndHolds(0));

  ASSERT_OK(later->Logout());
  ASSERT_OK(LogIn(*later, "Ann Smith"));
  EXPECT_THAT(later->GetNumber(KO_ATTR_PREFERENCE_NUMBER_3), IsOkAndHolds(0));
  EXPECT_EQ(later->SetAttribute(KO_ATTR_AUTO_RECEIPT, 0U), ApiError::kNotPermitted);
}

}  // namespace
}  // namespace ko::test
