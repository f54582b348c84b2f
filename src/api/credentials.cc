#include "api/credentials.h"

#include <algorithm>
#include <string>

#include "api/caller_arguments.h"

namespace ko {

LoginCredentials TypedCredentials(const char* password) {
  return PasswordCredentials{std::string(TextWithin(password, KO_PASSWORD_BLOCK_SIZE))};
}

ApiResult<LoginCredentials> EncryptedCredentials(const void* block, uint16_t length) {
  if (block == nullptr) return ApiError::kFailed;
  BlockCredentials credentials{.length = length};
  std::copy_n(static_cast<const uint8_t*>(block), std::min<size_t>(length, kPasswordBlockSize),
              credentials.block.begin());
  return credentials;
}

ApiResult<LoginCredentials> GivenCredentials(const KoCredentials* credentials) {
  if (credentials == nullptr) return ApiError::kFailed;
  const auto& proof = credentials->proof;
  switch (credentials->kind) {
    case KO_CREDENTIALS_PASSWORD:
      return TypedCredentials(proof.password);
    case KO_CREDENTIALS_BLOCK:
      return EncryptedCredentials(proof.block.bytes, proof.block.length);
    case KO_CREDENTIALS_CHALLENGE: {
      KO_ASSIGN_OR_RETURN(const std::string_view challenge, RequiredText(proof.challenge.text));
      return ChallengeCredentials{
          std::string(challenge),
          std::string(TextWithin(proof.challenge.response, KO_CHALLENGE_RESPONSE_SIZE))};
    }
    default:
      return ApiError::kWrongPassword;
  }
}

}  // namespace ko
