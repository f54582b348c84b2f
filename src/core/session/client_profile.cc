#include "core/session/client_profile.h"

#include <cstring>

#include "postoffice/versions/version_table.h"

namespace ko {
namespace {

struct ClientWordOption {
  uint32_t id;
  uint16_t ClientInfo::*word;
  bool required;
};

constexpr ClientWordOption kClientWordOptions[] = {
    {KO_OPT_CLIENT_PLATFORM, &ClientInfo::platform, true},
    {KO_OPT_CLIENT_MAJOR, &ClientInfo::major, true},
    {KO_OPT_CLIENT_MINOR, &ClientInfo::minor, true},
    {KO_OPT_CLIENT_RELEASE, &ClientInfo::release, true},
    {KO_OPT_CLIENT_SUB, &ClientInfo::sub, true},
    {KO_OPT_CLIENT_REVISION, &ClientInfo::revision, false},
    {KO_OPT_CLIENT_BUILD, &ClientInfo::build, false},
    {KO_OPT_CLIENT_PROGRAM, &ClientInfo::program, false},
};

ApiResult<ClientInfo> ClientInfoFromWords(OptionTable options) {
  ClientInfo client;
  for (const ClientWordOption& option : kClientWordOptions) {
    KO_ASSIGN_OR_RETURN(const uint32_t word, option.required
                                                 ? FindNumberOption(options, option.id)
                                                 : NumberOptionOr(options, option.id, 0));
    client.*option.word = static_cast<uint16_t>(word);
  }
  return client;
}

}  // namespace

ApiResult<ClientInfo> ClientInfoFromOptions(OptionTable options) {
  if (!HasOption(options, KO_OPT_CLIENT_INFO)) return ClientInfoFromWords(options);

  KO_ASSIGN_OR_RETURN(const void* address, FindOption(options, KO_OPT_CLIENT_INFO));
  if (address == nullptr) return ApiError::kFailed;
  KoClientInfo given;
  std::memcpy(&given, address, sizeof given);
  return ClientInfo{.kind = static_cast<VersionKind>(given.kind),
                    .program = given.program,
                    .platform = given.platform,
                    .major = given.major,
                    .minor = given.minor,
                    .sub = given.sub,
                    .revision = given.revision,
                    .release = given.release,
                    .build = given.build};
}

ApiResult<ClientProfile> ClientProfile::Admit(std::string_view directory, OptionTable options) {
  KO_RETURN_IF_ERROR(FindTextOption(options, KO_OPT_APPLICATION_NAME));
  KO_ASSIGN_OR_RETURN(const ClientInfo client, ClientInfoFromOptions(options));
  KO_ASSIGN_OR_RETURN(const PackedVersion version, CheckClientVersion(directory, client));
  return ClientProfile{.version = version, .application_id = client.minor};
}

}  // namespace ko
