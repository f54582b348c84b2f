// What a login asks for, and what it finds out about the entry that logged in.
#pragma once

#include <cstdint>

namespace ko {

// In the flags word of a mailbox's own record, from a login to its logout.
inline constexpr uint32_t kSessionLoginMark = 0x100;
inline constexpr uint32_t kSecondLoginMark = 0x200;

struct LoginMarks {
  bool session = true;  // also refuses a user who is left out of the active-user count
  bool second = false;
};

struct LoginResultFlags {
  bool post_office = false;         // the entry is a post office, this one or another
  bool own_entry = false;           // it is this post office: the administrator
  bool administrator_user = false;  // it is the user whom the post-office record privileges
  bool through_alias = false;       // the name belonged to an entry that stands for this one
  bool uncounted = false;           // it is left out of the active-user count
  friend constexpr bool operator==(const LoginResultFlags&, const LoginResultFlags&) = default;
};

}  // namespace ko
