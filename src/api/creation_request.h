// What the two calls that create a post office have in common: reading the caller's options, making
// the files, and logging in to the new post office.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/options.h"
#include "ko/creation_options.h"

namespace ko {

class Session;

// It points into the caller's arguments, so it lasts for one call.
class CreationRequest {
 public:
  // Whatever is missing or null answers -59. The new directory's version table, if it has one, must
  // admit the client. Nothing is written.
  static ApiResult<CreationRequest> Read(const char* name, const char* password,
                                         const KoOption* options, uint16_t count);

  std::string_view name() const { return name_; }
  const char* password() const { return password_; }
  // The caller's own block, if he gave one.
  KoPostOfficeSetup& setup() { return given_setup_ != nullptr ? *given_setup_ : own_setup_; }

  // Further options. A null value answers -59, and so does an absent text that is required.
  ApiResult<const char*> RequiredText(uint32_t id) const;
  ApiResult<const char*> TextOrNull(uint32_t id) const;
  ApiResult<bool> IsOn(uint32_t id) const;

  // Makes the post office, and has `furnish` finish it through the administrator's session. The
  // files stay when that fails.
  ApiError Create(const std::function<ApiError(Session&)>& furnish);

 private:
  CreationRequest(const char* name, const char* password, OptionTable options)
      : name_(name), password_(password), options_(options) {}

  ApiError ReadSetup();

  const char* name_;
  const char* password_;
  OptionTable options_;
  const char* application_name_ = nullptr;
  KoClientInfo client_{};
  const char* template_directory_ = nullptr;
  const char* directory_ = nullptr;
  KoPostOfficeSetup* given_setup_ = nullptr;
  KoPostOfficeSetup own_setup_{};
};

}  // namespace ko
