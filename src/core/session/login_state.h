// Who is logged in to a session.
#pragma once

#include <cstdint>
#include <string>

#include "ko/login.h"
#include "store/record_ids.h"
#include "store/store_file_id.h"

namespace ko {

// As it starts, nobody. A guest has a kind and nothing else.
struct LoginState {
  uint16_t kind = KO_LOGIN_NONE;
  uint32_t rights = 0;
  RecordId user = 0;
  bool is_post_office = false;  // the "user" is this post office or another
  std::string user_name;        // "First Last"
  StoreFileId mailbox;          // open for as long as the login lasts
  RecordId user_post_office = 0;
  RecordId login_name_entry = 0;  // the alias by whose name the user logged in
  RecordId delegate = 0;          // the user who acts for this one
};

}  // namespace ko
