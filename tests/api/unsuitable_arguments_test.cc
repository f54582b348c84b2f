// Every call is given no handle, handles of every class that it does not take, and null pointers.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "support/api_fixture.h"

namespace ko::test {
namespace {

// The handles that the test has at hand, as bits.
enum HandleClass : unsigned {
  kSessionHandle = 1 << 0,
  kDirectoryHandle = 1 << 1,
  kViewHandle = 1 << 2,  // of the directory
  kMessageHandle = 1 << 3,
  kRecipientsHandle = 1 << 4,
  kItemsHandle = 1 << 5,
  kFoldersHandle = 1 << 6,
  kSettingsHandle = 1 << 7,  // its type code has the bit of a list of recipients
  kPropertiesHandle = 1 << 8,
  kItemHandle = 1 << 9,
  kFileHandle = 1 << 10,
  kImageHandle = 1 << 11,

  kNoneOfThese = 0,
  kAnyDirectory = kDirectoryHandle | kViewHandle,
  kAnyList = kPropertiesHandle - kDirectoryHandle,
  kAnyHandle = ~0U,
};

struct ExportRow {
  std::string call;
  unsigned takes;  // the classes that `h` may be of
  int64_t answer;  // for any other, and for null
  std::function<int64_t(KoHandle h)> run;
};

template <typename Call>
int64_t AnswerAsNumber(Call call) {
  if constexpr (std::is_void_v<decltype(call())>) {
    call();
    return 0;
  } else if constexpr (std::is_pointer_v<decltype(call())>) {
    return call() != nullptr;
  } else {
    return call();
  }
}

#define ROW(takes, answer, call)                                                          \
  ExportRow {                                                                             \
    "" #call, takes, answer,                                                              \
        [&]([[maybe_unused]] KoHandle h) { return AnswerAsNumber([&] { return call; }); } \
  }

class UnsuitableArgumentsTest : public ApiTest {
 protected:
  // Each call with sound arguments, but for the handle `h`.
  std::vector<ExportRow> CallsOnAHandle() {
    return {
        ROW(kSessionHandle, 0, KoCloseSession(h)),
        ROW(kSessionHandle, -22, KoLoginSession(h, "a", "b")),
        ROW(kSessionHandle, -22, KoEncryptedLoginSession(h, "a", text_, 64)),
        ROW(kSessionHandle, -22, KoAlternateLoginSession(h, "a", &credentials_)),
        ROW(kSessionHandle, -22, KoLoginGuestSession(h)),
        ROW(kSessionHandle, 0, KoLogoutSession(h)),
        ROW(kSessionHandle, -22, KoChangePassword(h, "a")),
        ROW(kSessionHandle, -22, KoVerifyOldPassword(h, "a")),
        ROW(kSessionHandle, -22, KoChangeCallPassword(h, "a")),
        ROW(kSessionHandle, -22, KoVerifyOldCallPassword(h, "a")),
        ROW(kSessionHandle, 0, KoAdminName(h, text_, 64)),
        ROW(kSessionHandle, 0, KoPostOfficeName(h, text_, 64)),
        ROW(kSessionHandle, -1, KoPostOfficePath(h, text_, 64)),
        ROW(kSessionHandle, -1, KoPostOfficeCreateDate(h, &long_)),
        ROW(kSessionHandle, -1, KoPostOfficeLifetime(h, &long_)),
        ROW(kSessionHandle, -1, KoLastReclaimDateTime(h, &long_, &long_)),
        ROW(kSessionHandle, -1, KoUserID(h, &long_, text_, 64)),
        ROW(kSessionHandle, 1, KoFaxEnabled(h)),
        ROW(kSessionHandle, 0, KoTrashEnabled(h)),
        ROW(kSessionHandle, 0, KoMsgLogEnabled(h)),
        ROW(kSessionHandle, 0, KoGetAutoReceipt(h)),
        ROW(kSessionHandle, 0, KoLoginType(h)),
        ROW(kSessionHandle, 0, KoAdminLoggedIn(h)),
        ROW(kSessionHandle, 0, KoSetAutoReceipt(h, 1)),
        ROW(kSessionHandle, 0, KoSetSender(h, 1, 2, 3)),
        ROW(kSessionHandle, 0, KoSetTaskCallBack(h, nullptr)),
        ROW(kSessionHandle, 0, KoSetLockCallBack(h, nullptr)),
        ROW(kSessionHandle, 0, KoSetSessionErrorProc(h, nullptr)),
        ROW(kSessionHandle, -22, KoCreatePO(h)),
        ROW(kSessionHandle, -22, KoShutdownPO(h, 1)),
        ROW(kSessionHandle, -22, KoStartupPO(h)),
        ROW(kSessionHandle, -22, KoIsPOShutdown(h, &short_, &minutes_)),
        ROW(kSessionHandle, -22, KoIsPOShutdownComplete(h, &short_)),
        ROW(kSessionHandle, 0, KoOpen(h, nullptr, KO_TYPE_DIRECTORY)),
        ROW(kSessionHandle, 0, KoOpenFiltered(h, nullptr, KO_TYPE_FILTERED_DIRECTORY, words_)),
        ROW(kSessionHandle, 0, KoOpenExtended(h, nullptr, KO_TYPE_DIRECTORY, nullptr)),
        ROW(kSessionHandle, 0, KoOpenFromID(h, kInboxFolder, KO_OBJECT_FOLDERS, 0)),
        ROW(kSessionHandle, 0, KoFileOpen(h, file_name_.c_str(), KO_FILE_SHARED)),
        ROW(kFoldersHandle, 0, KoOpenThreadedMsgs(h)),
        ROW(kMessageHandle, 0, KoOpenRecips(h, KO_RECIPIENTS_ALL)),
        ROW(kAnyList | kPropertiesHandle, 0, KoClose(h)),
        ROW(kAnyList | kPropertiesHandle, 0, KoType(h)),
        ROW(kAnyHandle, 0, KoGetLastError(h)),
        ROW(kAnyHandle, 0, KoRefresh(h)),
        ROW(kAnyHandle, 0, KoRefreshNow(h)),
        ROW(kAnyHandle, -1, KoGetAttribute(h, KO_ATTR_OBJECT_TYPE, &long_)),
        ROW(kAnyHandle, -1, KoGetAttrSize(h, KO_ATTR_OBJECT_TYPE, &long_)),
        ROW(kAnyHandle, -1, KoSetAttribute(h, KO_ATTR_NAME, "a")),
        ROW(kAnyHandle, -1, KoSetBinaryAttr(h, KO_ATTR_CONVERSATION_ID, text_, 8)),
        ROW(kAnyList, 0, KoFirst(h)),
        ROW(kAnyList, 0, KoLast(h)),
        ROW(kAnyList, 0, KoNext(h)),
        ROW(kAnyList, 0, KoPrev(h)),
        ROW(kAnyList, 0, KoMatch(h, KO_ATTR_NAME, "a", 0)),
        ROW(kAnyList, 0, KoLocate(h, 1)),
        ROW(kAnyList, 0, KoCurrent(h)),
        ROW(kAnyList, 0, KoCount(h)),
        ROW(kAnyList, 0, KoCapacity(h)),
        ROW(kNoneOfThese, 0, KoSetCriteria(h, 1, "a")),
        ROW(kAnyList, -1, KoCreate(h, "a")),
        ROW(kAnyList, -1, KoAdd(h, directory_, KO_RECIPIENT_TO, nullptr)),
        ROW(kAnyList, -1, KoMove(h, directory_, 0, nullptr)),
        ROW(kAnyList, -1, KoMove(folders_, h, 0, nullptr)),
        ROW(kAnyList, -1, KoDestroy(h)),
        ROW(kViewHandle, -1, KoSetColumns(h, words_)),
        ROW(kViewHandle, -1, KoAddColumns(h, words_)),
        ROW(kViewHandle, -1, KoSetSortFields(h, nullptr, 0)),
        ROW(kViewHandle, -1, KoSetCriteriaFunc(h, nullptr, nullptr)),
        ROW(kViewHandle, -1, KoSyncRow(h, words_, KO_SYNC_ADD)),
        ROW(kMessageHandle, -1, KoSend(h)),
        ROW(kMessageHandle, -59, KoStoreToOutbox(h)),
        ROW(kMessageHandle, -1, KoStoreMessageInFolder(h, nullptr, 0)),
        ROW(kMessageHandle, -1, KoSaveDraft(h, nullptr)),
        ROW(kMessageHandle, -1, KoSetConversationID(h, message_)),
        ROW(kMessageHandle, -1, KoSetConversationID(message_, h)),
        ROW(kMessageHandle, -1, KoRemoteCopy(h, session_, 0)),
        ROW(kSessionHandle, -1, KoRemoteCopy(message_, h, 0)),
        ROW(kRecipientsHandle, 0, KoMatchRecip(h, "", nullptr, KO_MATCH_PREFIX)),
        ROW(kItemsHandle, 0, KoItemOpen(h, KO_FORMAT_TEXT, KO_ITEM_READ)),
        ROW(kItemHandle, -1, KoItemClose(h)),
        ROW(kItemHandle, 0, KoItemRead(h, text_, 1)),
        ROW(kItemHandle, 0, KoItemWrite(h, text_, 1)),
        ROW(kItemHandle, 0, KoItemSeek(h, 1, KO_SEEK_START)),
        ROW(kItemHandle, 0, KoItemTell(h)),
        ROW(kItemHandle, -1, KoItemGetAttribute(h, KO_ATTR_OBJECT_TYPE, &long_)),
        ROW(kItemHandle, -1, KoItemSetAttribute(h, KO_ATTR_NAME, "a")),
        ROW(kItemsHandle, 0, KoOpenPCX(h)),
        ROW(kImageHandle, 0, KoReadPCX(h, KO_PCX_GET_DOUBLING, 2, &short_)),
        ROW(kImageHandle, 0, KoTellPCX(h)),
        ROW(kImageHandle, 0, KoSeekPCX(h, 0)),
        ROW(kImageHandle, 0, KoClosePCX(h)),
        ROW(kFileHandle, -4, KoFileClose(h)),
        ROW(kFileHandle, 0, KoFileRead(h, text_, 1)),
        ROW(kFileHandle, 0, KoFileWrite(h, text_, 1)),
        ROW(kFileHandle, 0, KoFileSeek(h, 1, KO_SEEK_START)),
        ROW(kFileHandle, 0, KoFileSize(h)),
        ROW(kFileHandle, 0, KoFileSpace(h)),
        ROW(kAnyDirectory, -1, KoDirCreate(h, "a", KO_LETTER_USER, nullptr, nullptr, nullptr)),
        ROW(kAnyDirectory, -1, KoDirChangeAddress(h, "a", 0)),
        ROW(kAnyDirectory, -1, KoDestroyCascade(h, nullptr)),
        ROW(kAnyDirectory, -1, KoDirGetPropFlags(h, &long_, &short_)),
        ROW(kAnyDirectory, -1, KoDirSetPropFlags(h, &long_, &short_)),
        ROW(kNoneOfThese, -1, KoPrivDirCreate(h, "a", KO_KIND_USER, nullptr, nullptr)),
        ROW(kSessionHandle, -22, KoADESendUpdates(h, 1)),
        ROW(kSessionHandle, -22, KoADESendBBDelete(h, directory_, 1)),
        ROW(kAnyList, -1, KoADESendBBDelete(session_, h, 1)),
    };
  }

  // Null would mean "none" in these places.
  std::vector<ExportRow> CallsWithAnOptionalHandle() {
    return {
        ROW(kAnyList, 0, KoOpen(session_, h, KO_TYPE_MESSAGES)),
        ROW(kAnyList, 0, KoOpen(session_, h, KO_TYPE_FOLDERS)),
        ROW(kAnyList, -1, KoAdd(folders_, h, 0, "New")),
        ROW(kFoldersHandle, -1, KoSaveDraft(message_, h)),
    };
  }

  std::vector<ExportRow> CallsWithANullPointer() {
    return {
        ROW(0, 0, KoOpenSession(nullptr)),
        ROW(0, 0, KoOpenServiceSession(nullptr, "a", 0, 0)),
        ROW(0, 0, KoOpenServiceSession(office_.path().c_str(), nullptr, 0, 0)),
        ROW(0, 0, KoOpenRegisteredSession(nullptr, 0, nullptr, options_.data(), 3)),
        ROW(0, 0, KoOpenRegisteredSession(office_.path().c_str(), 0, nullptr, nullptr, 3)),
        ROW(0, -59, KoCreateLanPO(nullptr, "a", options_.data(), 3)),
        ROW(0, -59, KoCreateMobilePO("a", "b", nullptr, 3)),
        ROW(0, -1, KoLoginSession(nobody_, nullptr, "a")),
        ROW(0, -1, KoEncryptedLoginSession(nobody_, "Central", nullptr, 64)),
        ROW(0, -1, KoAlternateLoginSession(nobody_, "Central", nullptr)),
        ROW(0, -1, KoChangePassword(session_, nullptr)),
        ROW(0, -1, KoVerifyOldPassword(session_, nullptr)),
        ROW(0, -1, KoChangeCallPassword(session_, nullptr)),
        ROW(0, -1, KoVerifyOldCallPassword(session_, nullptr)),
        ROW(0, 0, KoAdminName(session_, nullptr, 64)),
        ROW(0, 0, KoPostOfficeName(session_, nullptr, 64)),
        ROW(0, -1, KoPostOfficePath(session_, nullptr, 999)),
        ROW(0, -1, KoPostOfficeCreateDate(session_, nullptr)),
        ROW(0, -1, KoPostOfficeLifetime(session_, nullptr)),
        ROW(0, -1, KoLastReclaimDateTime(session_, &long_, nullptr)),
        ROW(0, -1, KoLastReclaimDateTime(session_, nullptr, &long_)),
        ROW(0, -1, KoUserID(session_, nullptr, text_, 64)),
        ROW(0, -1, KoIsPOShutdown(session_, nullptr, &minutes_)),
        ROW(0, -1, KoIsPOShutdown(session_, &short_, nullptr)),
        ROW(0, -1, KoIsPOShutdownComplete(session_, nullptr)),
        ROW(0, 0, KoOpen(session_, nullptr, KO_TYPE_ARCHIVE)),
        ROW(0, 0, KoOpenExtended(session_, nullptr, KO_TYPE_PROPERTIES, nullptr)),
        ROW(0, 0, KoFileOpen(session_, nullptr, 0)),
        ROW(0, -1, KoGetAttribute(directory_, KO_ATTR_NAME, nullptr)),
        ROW(0, -1, KoGetAttrSize(directory_, KO_ATTR_NAME, nullptr)),
        ROW(0, -1, KoSetAttribute(message_, KO_ATTR_SUBJECT, nullptr)),
        ROW(0, -1, KoSetBinaryAttr(message_, KO_ATTR_CONVERSATION_ID, nullptr, 8)),
        ROW(0, 0, KoMatch(directory_, KO_ATTR_NAME, nullptr, 0)),
        ROW(0, -1, KoSetSortFields(view_, nullptr, 1)),
        ROW(0, -1, KoSyncRow(view_, nullptr, KO_SYNC_ADD)),
        ROW(0, 0, KoMatchRecip(recipients_, nullptr, nullptr, 0)),
        ROW(0, 0, KoItemRead(item_, nullptr, 1)),
        ROW(0, 0, KoItemWrite(item_, nullptr, 1)),
        ROW(0, -1, KoItemGetAttribute(item_, KO_ATTR_OBJECT_TYPE, nullptr)),
        ROW(0, -1, KoItemSetAttribute(item_, KO_ATTR_NAME, nullptr)),
        ROW(0, 0, KoReadPCX(image_, KO_PCX_READ_HEADER, 128, nullptr)),
        ROW(0, 0xFFFF, KoReadPCX(image_, KO_PCX_GET_DOUBLING, 2, nullptr)),
        ROW(0, 0xFFFF, KoReadPCX(image_, KO_PCX_SAVE, 0, nullptr)),
        ROW(0, -1, KoPrivDirCreate(session_.Open(KO_TYPE_PRIVATE_DIRECTORY), nullptr, 1, "", "")),
        ROW(0, 0, KoFileRead(file_, nullptr, 1)),
        ROW(0, 0, KoFileWrite(file_, nullptr, 1)),
        ROW(0, -1, KoDirCreate(directory_, nullptr, KO_LETTER_USER, "a", nullptr, "b")),
        ROW(0, -1, KoDirChangeAddress(directory_, nullptr, 0)),
        ROW(0, -1, KoDirGetPropFlags(directory_, nullptr, &short_)),
        ROW(0, -1, KoDirGetPropFlags(directory_, &long_, nullptr)),
        ROW(0, -1, KoDirSetPropFlags(directory_, nullptr, &short_)),
        ROW(0, -1, KoDirSetPropFlags(directory_, &long_, nullptr)),
    };
  }

  void ExpectRefusedByClass(const ExportRow& row) const {
    const KoHandle handles[] = {session_, directory_, view_,       message_, recipients_, items_,
                                folders_, settings_,  properties_, item_,    file_,       image_};
    for (unsigned bit = 0; bit < std::size(handles); ++bit) {
      ASSERT_NE(handles[bit], nullptr) << "class " << bit;
      if ((row.takes & (1U << bit)) != 0) continue;
      EXPECT_EQ(row.run(handles[bit]), row.answer) << row.call << " with class " << bit;
    }
  }

  char text_[64] = {};
  uint32_t long_ = 0;
  uint16_t short_ = 0;
  int16_t minutes_ = 0;
  const uint32_t words_[2] = {KO_KIND_USER, 0};
  const KoCredentials credentials_{};
  const std::vector<KoOption> options_ = ApplicationOptions();
  const std::string file_name_ = "PREFIX:" + office_.PathOf("qvver.tb");

  const uint32_t user_ = office_.AddUser("Smith, Ann");
  const ApiSession nobody_{office_.path()};
  const ApiSession session_ = office_.Administrator();
  const ApiHandle directory_ = session_.OpenAt(KO_TYPE_DIRECTORY, "Smith, Ann");
  const ApiHandle view_{KoOpenExtended(session_, nullptr, KO_TYPE_DIRECTORY, nullptr)};
  const ApiHandle message_ = Compose(session_, {"a", {"Smith, Ann"}, {}, {}, {{"b", "content"}}});
  const ApiHandle recipients_ = session_.Open(KO_TYPE_RECIPIENTS, message_);
  const ApiHandle items_ = session_.Open(KO_TYPE_ITEMS, message_);
  const ApiHandle folders_ = session_.Open(KO_TYPE_TOP_FOLDERS);
  const ApiHandle settings_ = session_.Open(KO_TYPE_EXCHANGE_SETTINGS);
  const ApiHandle properties_ = session_.Open(KO_TYPE_PROPERTIES);
  const ApiHandle item_{KoItemOpen(items_, KO_FORMAT_TEXT, KO_ITEM_READ_WRITE), KoItemClose};
  const ApiHandle file_{KoFileOpen(session_, file_name_.c_str(), KO_FILE_SHARED), KoFileClose};
  const ApiHandle image_{KoOpenPCX(items_), KoClosePCX};
};

#undef ROW

// A handle that a closing call had wrongly taken would be closed again at the end, under the eyes
// of the sanitizer.
TEST_F(UnsuitableArgumentsTest, EveryCallRefusesThemAndWritesNothing) {
  faults_.Reset();
  for (const ExportRow& row : CallsOnAHandle()) {
    EXPECT_EQ(row.run(nullptr), row.answer) << row.call;
    ExpectRefusedByClass(row);
  }
  for (const ExportRow& row : CallsWithAnOptionalHandle()) ExpectRefusedByClass(row);
  for (const ExportRow& row : CallsWithANullPointer()) {
    EXPECT_EQ(row.run(nullptr), row.answer) << row.call;
  }
  EXPECT_EQ(KoCreatePO(session_), KO_ERR_UNSUPPORTED);
  EXPECT_EQ(faults_.Count(FileOperation::kWrite), 0);
}

}  // namespace
}  // namespace ko::test
