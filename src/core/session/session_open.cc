// How a session comes to be.

#include "core/lists/list.h"
#include "core/session/session.h"
#include "core/streams/blob_stream.h"
#include "postoffice/post_office.h"
#include "postoffice/versions/version_table.h"
#include "store/post_office_handle.h"

namespace ko {
namespace {

// How the sessions describe themselves to the version table.
constexpr ClientInfo kEngineVersion{
    .program = 3, .platform = 103, .major = 8, .revision = 3, .release = 1, .build = 33};

// The engine's own program, on this platform, sees to the component library itself.
constexpr uint16_t kPlatformWithOwnComponents = 105;

// Null when the options name none.
ApiResult<const Session*> FindParentSession(OptionTable options) {
  if (!HasOption(options, KO_OPT_PARENT_SESSION)) return nullptr;
  KO_ASSIGN_OR_RETURN(const uint32_t token, FindNumberOption(options, KO_OPT_PARENT_SESSION));
  const Session* parent = SessionToken::Find(token);
  if (parent == nullptr || !parent->IsLoggedIn()) return ApiError::kFailed;
  return parent;
}

ApiResult<bool> IsOptionOn(OptionTable options, uint32_t id) {
  KO_ASSIGN_OR_RETURN(const uint32_t value, NumberOptionOr(options, id, 0));
  return value == 1;
}

}  // namespace

Session::Session(std::unique_ptr<SessionServices> services)
    : Handle(KO_OBJECT_LAN_SESSION),
      token_(*this),
      text_stream_(std::make_unique<BlobStream>(*this)),
      services_(std::move(services)) {}

Session::~Session() = default;

ApiResult<std::unique_ptr<Session>> Session::Open(std::string_view path, OptionTable options,
                                                  std::unique_ptr<SessionServices> services) {
  std::unique_ptr<Session> session(new Session(std::move(services)));
  KO_RETURN_IF_ERROR(session->Connect(path, options));
  return session;
}

ApiError Session::Connect(std::string_view path, OptionTable options) {
  path_ = path;
  KO_RETURN_IF_ERROR(CheckClientVersion(path, kEngineVersion));
  KO_ASSIGN_OR_RETURN(const Session* parent, FindParentSession(options));
  if (parent != nullptr) {
    client_ = parent->client_;
  } else {
    KO_ASSIGN_OR_RETURN(client_, ClientProfile::Admit(path, options));
  }

  KO_RETURN_IF_ERROR(OpenDatabase(options, parent));
  KO_RETURN_IF_ERROR(own_.Load(GetPostOfficeHandle()));
  if (own_.is_mobile()) SetType(KO_OBJECT_MOBILE_SESSION);
  KO_RETURN_IF_ERROR(temp_directory_.MakeTempDirectory());
  if (client_.version.program() != kEngineVersion.program ||
      client_.version.platform() != kPlatformWithOwnComponents) {
    components_.Begin();
  }

  if (parent == nullptr || !HasOption(options, KO_OPT_MAILBOX_OWNER)) return ApiError::kOk;
  return LoginAsDelegate(*parent, options);
}

ApiError Session::OpenDatabase(OptionTable options, const Session* parent) {
  OpenFlags flags;
  if (parent == nullptr) {
    KO_ASSIGN_OR_RETURN(flags.ignore_shutdown, IsOptionOn(options, KO_OPT_IGNORE_SHUTDOWN));
  }
  KO_ASSIGN_OR_RETURN(flags.skip_external_program, IsOptionOn(options, KO_OPT_NO_EXTERNAL_PROGRAM));

  Result<std::unique_ptr<PostOffice>> opened =
      OpenPostOffice(path_, {.flags = flags}, client_.version);
  if (!opened.ok()) {
    const ApiError error = MapStatusToApiError(opened.status());
    return error == ApiError::kFailed ? ApiError::kOpenFailed : error;
  }
  post_office_ = *std::move(opened);

  uint16_t& code_page = GetPostOfficeHandle().text_settings().session_code_page;
  KO_ASSIGN_OR_RETURN(const uint32_t wanted,
                      NumberOptionOr(options, KO_OPT_SESSION_CODE_PAGE, code_page));
  code_page = static_cast<uint16_t>(wanted);
  return ApiError::kOk;
}

}  // namespace ko
