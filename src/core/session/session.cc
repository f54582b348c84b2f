#include "core/session/session.h"

#include <initializer_list>

#include "core/lists/list.h"
#include "core/session/entry_names.h"
#include "postoffice/post_office.h"
#include "store/post_office_handle.h"
#include "store/records/containers.h"

namespace ko {

PostOfficeHandle& Session::GetPostOfficeHandle() const { return post_office_->store(); }

ApiError Session::CloseMailboxFile(StoreFileId mailbox, OwnMailbox own) {
  if (own == OwnMailbox::kKeepOpen && mailbox == login_.mailbox) return ApiError::kOk;
  return MapStatusToApiError(CloseStoreFile(GetPostOfficeHandle(), mailbox));
}

TextConverter Session::Text() const {
  return {GetPostOfficeHandle().intl(), CodePage(), CompareFlags()};
}

ApiResult<std::string> Session::GetAttributeInCodePage(Handle& handle, uint16_t handle_code_page,
                                                       AttributeId id, uint16_t wanted_code_page) {
  if (wanted_code_page == kSessionCodePage) wanted_code_page = CodePage();
  if (wanted_code_page == handle_code_page) return handle.GetText(id);

  // While the session forces its code page, the handle would convert the text a first time.
  const uint16_t forced = SetForceCodePage(0);
  const ApiResult<std::string> text = handle.GetText(id);
  SetForceCodePage(forced);
  KO_RETURN_IF_ERROR(text);
  return Text().TranslateString(handle_code_page, wanted_code_page, *text);
}

ApiResult<List*> Session::DirectoryHandle() {
  if (directory_ == nullptr) {
    KO_ASSIGN_OR_RETURN(directory_, services_->OpenDirectoryList(*this));
  }
  return directory_.get();
}

ApiError Session::ReloadNames() {
  KO_RETURN_IF_ERROR(own_.ReloadName(GetPostOfficeHandle()));
  KO_ASSIGN_OR_RETURN(login_.user_name, ReadEntryName(*this, login_.user, NameOrder::kFirstLast));
  return ApiError::kOk;
}

ApiError Session::DirectoryChanged() {
  if (directory_ != nullptr) directory_->SetCachedCount(std::nullopt);
  return ReloadNames();
}

ApiError Session::OwnEntryChanged() {
  KO_RETURN_IF_ERROR(own_.Load(GetPostOfficeHandle()));
  login_.user_post_office = own_.entry();
  return DirectoryChanged();
}

ApiResult<bool> Session::Refresh() {
  for (const StoreFileId file : {kDirectoryFile, kMessageIndexFile, login_.mailbox}) {
    if (!file.is_null()) KO_RETURN_IF_ERROR(RefreshStoreFile(GetPostOfficeHandle(), file));
  }
  KO_RETURN_IF_ERROR(DirectoryChanged());
  return true;
}

}  // namespace ko
