// The attributes of the lists that walk links between directory entries: the users whom a user
// admits as delegates, those who admit that user, the holders of rights, and the settings for the
// exchange with other post offices.
//
// An item is a link, but KO_ATTR_CURRENT_ITEM, KO_ATTR_NAME, KO_ATTR_DISPLAY_NAME and
// KO_ATTR_NAME_SIZE describe the entry at its other end. KoAdd takes a directory that stands on the
// entry to be added.
#ifndef KO_LINK_ATTRIBUTES_H_
#define KO_LINK_ATTRIBUTES_H_

#include "ko/attributes.h"
#include "ko/session_attributes.h"

// u32, read-only: the entry from which the link starts. In a list of rights or of exchange settings
// that is the own post office, and in a member list the list or the board.
#define KO_ATTR_LINK_SOURCE 0x40000030U

// The two lists of delegates. A user sets these in the list of those whom the user admits, and not
// through a delegate. The other list is read-only, and also answers KO_ATTR_POST_OFFICE_PATH.

// u32: the KO_DELEGATE_ bits of the permission. A new link has KO_DELEGATE_ADMITTED.
#define KO_ATTR_DELEGATE_PERMISSION 0x40000034U
// u16: 1 when the permission has KO_DELEGATE_ADMITTED, else 0.
#define KO_ATTR_DELEGATE_ADMITTED 0x20000021U

// The list of rights answers KO_ATTR_RIGHTS for each user, which only the post office's own login
// may set.

// The exchange settings, with KO_ATTR_EXCHANGE_SETTING_1 to _3. All are u32, mean nothing to the
// library, and are set with KO_RIGHT_EXCHANGE. They start as 0 unless a comment says otherwise.
#define KO_ATTR_EXCHANGE_TIME 0x4000005AU       // a packed time
#define KO_ATTR_EXCHANGE_SETTING_4 0x4000005EU  // starts as 1
#define KO_ATTR_EXCHANGE_SETTING_5 0x40000068U
#define KO_ATTR_EXCHANGE_SETTING_6 0x4000005FU  // starts as 7
#define KO_ATTR_EXCHANGE_SETTING_7 0x40000060U
#define KO_ATTR_EXCHANGE_SETTING_8 0x40000061U
#define KO_ATTR_EXCHANGE_SETTING_9 0x40000062U
#define KO_ATTR_EXCHANGE_SETTING_10 0x40000063U  // starts as 1
#define KO_ATTR_EXCHANGE_SETTING_11 0x40000064U
#define KO_ATTR_EXCHANGE_SETTING_12 0x40000065U
#define KO_ATTR_EXCHANGE_SETTING_13 0x40000066U
#define KO_ATTR_EXCHANGE_SETTING_14 0x40000067U

#endif  // KO_LINK_ATTRIBUTES_H_
