// What a session remembers of the post office that it is open on.
#pragma once

#include <cstdint>
#include <string>

#include "core/api_error.h"
#include "store/record_ids.h"

namespace ko {

class PostOfficeHandle;

// All is as the session's open found it, but for what the session itself changes or reloads.
class OwnPostOffice {
 public:
  ApiError Load(PostOfficeHandle& post_office);
  // Keeps the old name when it fails.
  ApiError ReloadName(PostOfficeHandle& post_office);

  // The directory entry that stands for the post office, and that holds its settings.
  RecordId entry() const { return entry_; }
  const std::string& name() const { return name_; }
  uint16_t code_page() const { return code_page_; }
  bool is_mobile() const { return is_mobile_; }
  RecordId mobile_owner() const { return mobile_owner_; }
  // The board of the directory updates, or 0.
  RecordId reserved_entry() const { return reserved_entry_; }

  // Takes in the flags word of the entry. A comparison flag, once in force, stays so.
  void SetFlags(uint32_t flags);
  bool compare_option() const { return compare_option_; }
  uint16_t compare_flags() const { return compare_flags_; }

  bool automatic_updates() const { return automatic_updates_; }
  void set_automatic_updates(bool on) { automatic_updates_ = on; }

  // Each is read at its first use, and then never again.
  ApiResult<uint32_t> UniqueId(PostOfficeHandle& post_office);
  ApiResult<uint32_t> SecondUniqueId(PostOfficeHandle& post_office);

 private:
  RecordId entry_ = 0;
  std::string name_;
  uint16_t code_page_ = 0;
  bool is_mobile_ = false;
  RecordId mobile_owner_ = 0;
  RecordId reserved_entry_ = 0;
  bool compare_option_ = false;
  uint16_t compare_flags_ = 0;
  bool automatic_updates_ = false;
  uint32_t unique_id_ = 0;
  uint32_t second_unique_id_ = 0;
};

}  // namespace ko
