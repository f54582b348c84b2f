// An open post office: the store's handle with the shared files open, and what the services of this
// layer remember between calls. The services take a PostOffice, the store's calls its `store()`.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "postoffice/login/login_flags.h"
#include "postoffice/versions/client_version.h"
#include "store/indexes/index_handle.h"
#include "store/io/trouble_event.h"
#include "store/status.h"

namespace ko {

class IntlHandle;
class PostOfficeHandle;

struct OpenFlags {
  bool exclusive = false;  // nobody else may open the store files meanwhile
  bool ignore_shutdown = false;
  bool hold_for_writing = false;  // even where the post office wants files held read-only
  bool write_through = false;     // no deferred writes
  bool check_mode = false;        // for repairs: only the dictionary and the template must open
  bool skip_external_program = false;
  bool skip_share_test = false;
  bool skip_version_check = false;
};

struct OpenOptions {
  uint16_t cache_pages = 0;  // these three as in PostOfficeOpenBlock
  uint16_t location_entries = 0;
  uint16_t location_buckets = 0;
  std::string caller_name = {};       // if empty, the name of the first login
  std::string application_name = {};  // if empty, what the version table calls the client
  OpenFlags flags = {};
};

// The cursors on the message index that every use of a message body needs.
struct BodyIndexes {
  IndexHandle messages_by_number;
  IndexHandle extents_by_length;
  IndexHandle extents_by_offset;
  // The message record that was last found. Reading a message asks for it several times in a row.
  struct {
    uint32_t number = 0;
    RecordReference record = {};
  } last_found = {};
};

// Destroying it closes everything, but logs nobody out.
class PostOffice {
 public:
  PostOffice(std::unique_ptr<PostOfficeHandle> store, TroubleEvent external_program_result);
  ~PostOffice();

  PostOfficeHandle& store() const { return *store_; }
  PackedVersion client_version() const;

  // Those of the current login; all clear when there is none.
  const LoginResultFlags& login_flags() const { return login_flags_; }
  void set_login_flags(const LoginResultFlags& flags) { login_flags_ = flags; }

  TroubleEvent TakeExternalProgramResult() {
    return std::exchange(external_program_result_, TroubleEvent::kNone);
  }

  Status OpenBodyIndexes();
  // Answers 33331 in check mode, where the message index is not open.
  Result<BodyIndexes*> body_indexes();

 private:
  std::unique_ptr<PostOfficeHandle> store_;
  LoginResultFlags login_flags_;
  TroubleEvent external_program_result_;
  std::optional<BodyIndexes> body_indexes_;
};

// How the services describe themselves to the version table.
inline constexpr ClientInfo kServicesVersion{
    .program = 3, .platform = 102, .major = 8, .revision = 3, .release = 1, .build = 1};

// `client` is what CheckClientVersion answered, and an empty directory means the current one.
// Answers 33463 while the post office is shut down, and 33431 when its version table refuses the
// engine. The directory, the message index and the message text stay open until the close.
Result<std::unique_ptr<PostOffice>> OpenPostOffice(std::string_view directory,
                                                   const OpenOptions& options,
                                                   const PackedVersion& client);

// For learning how the close went. The post office is gone afterwards, also a poisoned one.
Status ClosePostOffice(std::unique_ptr<PostOffice> post_office);

Result<const IntlHandle*> GetIntlHandle(const PostOffice& post_office);

}  // namespace ko
