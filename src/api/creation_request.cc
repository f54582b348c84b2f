#include "api/creation_request.h"

#include "api/credentials.h"
#include "api/session_factory.h"
#include "postoffice/creation/creation.h"
#include "postoffice/versions/version_table.h"

namespace ko {
namespace {

struct FolderNameOption {
  uint32_t id;
  size_t place;
};

constexpr FolderNameOption kFolderNameOptions[] = {
    {KO_OPT_INBOX_NAME, KO_SETUP_INBOX},
    {KO_OPT_OUTBOX_NAME, KO_SETUP_OUTBOX},
    {KO_OPT_MESSAGE_LOG_NAME, KO_SETUP_MESSAGE_LOG},
    {KO_OPT_DRAFTS_NAME, KO_SETUP_DRAFTS},
    {KO_OPT_STATIONERY_NAME, KO_SETUP_STATIONERY},
    {KO_OPT_SESSION_LOG_NAME, KO_SETUP_SESSION_LOG},
    {KO_OPT_TRASH_NAME, KO_SETUP_TRASH},
    {KO_OPT_USER_FOLDERS_NAME, KO_SETUP_USER_FOLDERS},
};

static_assert(kNamedFolders.size() == KO_SETUP_FOLDER_COUNT);

// Reading an option fails only when it is absent or its value is null.
template <typename T>
ApiResult<T> OrMissing(ApiResult<T> option) {
  if (!option.ok()) return ApiError::kMissingArgument;
  return option;
}

KoClientInfo DescriptorOf(const ClientInfo& client) {
  return {static_cast<uint16_t>(client.kind),
          client.program,
          client.platform,
          client.major,
          client.minor,
          client.sub,
          client.revision,
          client.release,
          client.build};
}

PostOfficeSetup SetupOfBlock(const KoPostOfficeSetup& block) {
  PostOfficeSetup setup{.setup_value = block.setup_value,
                        .code_page = block.code_page,
                        .compare_flag = block.other_language != 0,
                        .language = block.language,
                        .password = block.password,
                        .ignore_shutdown = (block.flags & KO_SETUP_IGNORE_SHUTDOWN) != 0};
  for (size_t place = 0; place < KO_SETUP_FOLDER_COUNT; ++place) {
    if (const char* name = block.folder_names[place]) setup.folder_names[place] = name;
  }
  return setup;
}

}  // namespace

ApiResult<CreationRequest> CreationRequest::Read(const char* name, const char* password,
                                                 const KoOption* options, uint16_t count) {
  if (name == nullptr || password == nullptr || options == nullptr) {
    return ApiError::kMissingArgument;
  }
  CreationRequest request(name, password, {options, count});
  KO_ASSIGN_OR_RETURN(request.application_name_, request.RequiredText(KO_OPT_APPLICATION_NAME));
  KO_ASSIGN_OR_RETURN(const ClientInfo client, OrMissing(ClientInfoFromOptions(request.options_)));
  request.client_ = DescriptorOf(client);
  KO_ASSIGN_OR_RETURN(request.template_directory_, request.RequiredText(KO_OPT_TEMPLATE_DIRECTORY));
  KO_ASSIGN_OR_RETURN(request.directory_, request.RequiredText(KO_OPT_NEW_DIRECTORY));
  KO_ASSIGN_OR_RETURN(const PackedVersion version, CheckClientVersion(request.directory_, client));
  KO_RETURN_IF_ERROR(request.ReadSetup());

  KoPostOfficeSetup& setup = request.setup();
  if (setup.language == nullptr) return ApiError::kMissingArgument;
  setup.client_version[0] = version.words[0];
  setup.client_version[1] = version.words[1];
  setup.name = name;
  setup.password = password;
  return request;
}

ApiError CreationRequest::ReadSetup() {
  if (const auto block = FindOption(options_, KO_OPT_SETUP); block.ok()) {
    // The one option whose value the caller hands over to be written to.
    given_setup_ = static_cast<KoPostOfficeSetup*>(const_cast<void*>(*block));
    return given_setup_ != nullptr ? ApiError::kOk : ApiError::kMissingArgument;
  }

  KO_ASSIGN_OR_RETURN(own_setup_.language, RequiredText(KO_OPT_LANGUAGE));
  KO_ASSIGN_OR_RETURN(const uint32_t halves,
                      OrMissing(FindNumberOption(options_, KO_OPT_CODE_PAGE)));
  own_setup_.code_page = static_cast<uint16_t>(halves);
  own_setup_.other_language = static_cast<uint16_t>(halves >> 16);
  for (const FolderNameOption& option : kFolderNameOptions) {
    KO_ASSIGN_OR_RETURN(const void* name, FindOption(options_, option.id));
    own_setup_.folder_names[option.place] = static_cast<const char*>(name);
  }
  return ApiError::kOk;
}

ApiResult<const char*> CreationRequest::RequiredText(uint32_t id) const {
  KO_ASSIGN_OR_RETURN(const void* text, FindOption(options_, id));
  if (text == nullptr) return ApiError::kMissingArgument;
  return static_cast<const char*>(text);
}

ApiResult<const char*> CreationRequest::TextOrNull(uint32_t id) const {
  if (!HasOption(options_, id)) return nullptr;
  return RequiredText(id);
}

ApiResult<bool> CreationRequest::IsOn(uint32_t id) const {
  KO_ASSIGN_OR_RETURN(const uint32_t value, OrMissing(NumberOptionOr(options_, id, 0)));
  return value != 0;
}

ApiError CreationRequest::Create(const std::function<ApiError(Session&)>& furnish) {
  KO_RETURN_IF_ERROR(
      CreatePostOffice(template_directory_, directory_, name_, SetupOfBlock(setup())));
  KO_ASSIGN_OR_RETURN(const auto session,
                      OpenApplicationSession(directory_, application_name_, client_));
  ApiError outcome = session->Login(name_, TypedCredentials(password_));
  if (IsOk(outcome)) outcome = furnish(*session);
  IgnoreFailure(session->Logout());  // no other post office waits for news of this one yet
  return outcome;
}

}  // namespace ko
