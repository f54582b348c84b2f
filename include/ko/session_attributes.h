// The attributes of a session, of a registered session, and of the post office's properties.
//
// Unless its comment says otherwise, an attribute of a session is read-only and needs a login:
// without one, a read fails with KO_ERR_FAILED and a set with KO_ERR_NOT_LOGGED_IN. A set
// without the right that is named answers KO_ERR_NOT_PERMITTED. "PO" means a
// KO_LOGIN_POST_OFFICE login. A stored number that was never set reads 0. What another program
// sets shows after KoRefresh.
#ifndef KO_SESSION_ATTRIBUTES_H_
#define KO_SESSION_ATTRIBUTES_H_

#include <stdint.h>

// Read without a login; so are KO_ATTR_CODE_PAGE and KO_ATTR_SESSION_CODE_PAGE, which both
// give the post office's code page.

// u16, set by any login: the code page in which the session hands over stored texts.
#define KO_ATTR_STORE_TEXT_CODE_PAGE 0x2000004AU
// u16, set by any login: not 0 converts a message's texts to the session's code page.
#define KO_ATTR_FORCE_CODE_PAGE 0x2000002AU
// u16, set by PO: 1 when the post office's names are in another language than English.
#define KO_ATTR_COMPARE_OPTION 0x2000001FU
// u32: some number other than 0.
#define KO_ATTR_TEXT_LIBRARY 0x40000033U
// u32: the id of the post office's own directory entry.
#define KO_ATTR_POST_OFFICE_ID 0x4000006AU
// u32: the application's program in bits 23-29, and its platform in bits 13-22.
#define KO_ATTR_CLIENT_PROGRAM 0x4000006DU
// u32: the application's version, packed so that a later one is a greater number.
#define KO_ATTR_CLIENT_VERSION 0x4000006EU

// The session. It also answers KO_ATTR_SESSION_TOKEN.

// text: the post office's directory, as it was given to the open.
#define KO_ATTR_POST_OFFICE_PATH 0x10000028U
// text: the session's temporary directory, with a separator at its end.
#define KO_ATTR_TEMP_DIRECTORY 0x10000029U
// u16, set by any login, at first 1: copying or deleting a message sends its pending receipt.
#define KO_ATTR_AUTO_RECEIPT 0x20000015U
// u16, only set: not 0 hides the items of format 32 in the messages that the session sends.
#define KO_ATTR_HIDE_FORMAT_32 0x2000002CU
// u16, only set: not 0 refuses a new folder that has the name of one of the mailbox's own.
#define KO_ATTR_FOLDER_NAME_CHECK 0x2000002DU
// u16: always 1.
#define KO_ATTR_FAX_ENABLED 0x20000018U
// u16: 1 while changes to the directory wait to be sent to other post offices.
#define KO_ATTR_UPDATES_QUEUED 0x20000046U
// A KoSenderBlock: the program that sends, as KoSetSender left it.
#define KO_ATTR_SENDER_PROGRAM 0x0800001DU

typedef struct KoSenderBlock {
  uint16_t kind;  // 3
  uint16_t first;
  uint16_t second;
  uint16_t library_version;
  uint32_t value;
} KoSenderBlock;

// The user. KO_ATTR_NAME gives the user's name as "First Last".

// u32: the id of the user's directory entry.
#define KO_ATTR_USER_ID 0x40000026U
// u32: the id of the user's mailbox file.
#define KO_ATTR_MAILBOX 0x40000009U
// u32: the user's KO_RIGHT_ bits.
#define KO_ATTR_RIGHTS 0x4000004BU
// u16: the KO_ATTR_ENTRY_STATUS of the user's directory entry.
#define KO_ATTR_USER_STATUS 0x20000016U
// text: the name of the post office at which the user is located.
#define KO_ATTR_USER_POST_OFFICE 0x1000002AU
// text and u32: the name and the id of the alias by which the user logged in; else empty and 0.
#define KO_ATTR_LOGIN_NAME 0x00100000U
#define KO_ATTR_LOGIN_NAME_ID 0x40000027U
// text: in a delegate session the name of the delegate, else empty.
#define KO_ATTR_DELEGATE_NAME 0x1000002FU

// Passwords. A block is no text: it has KO_PASSWORD_BLOCK_SIZE bytes, or none when there is
// no password, and logs in as well as the password does.

// text, only set, and not by a delegate: the user's new password.
#define KO_ATTR_PASSWORD 0x10000027U
// The user's block, which a delegate may not read, and (u32) its size.
#define KO_ATTR_PASSWORD_BLOCK 0x10000044U
#define KO_ATTR_PASSWORD_BLOCK_SIZE 0x40000043U
// The same of the post office itself: for PO, and on a mobile post office its administrator
// user.
#define KO_ATTR_POST_OFFICE_PASSWORD_BLOCK 0x10000045U
#define KO_ATTR_POST_OFFICE_PASSWORD_BLOCK_SIZE 0x40000044U
// text, only set, by PO: the password with which this post office calls others.
#define KO_ATTR_CALL_PASSWORD 0x1000004DU

// The post office.

// text, set by PO: its name.
#define KO_ATTR_POST_OFFICE_NAME 0x00008000U
// text: two letters for its language.
#define KO_ATTR_LANGUAGE 0x1000003BU
// u32, set by PO: the directory entry of its administrator user, or 0.
#define KO_ATTR_ADMINISTRATOR_ID 0x4000004AU
// text: that user's name. The read fails when there is none.
#define KO_ATTR_ADMINISTRATOR_NAME 0x1000002BU
// u32: the number by which its messages are known in other post offices.
#define KO_ATTR_POST_OFFICE_UNIQUE_ID 0x4000002FU
// u32: not 0 on a mobile post office.
#define KO_ATTR_MOBILE 0x40000035U
// u32, a packed date: when it was created.
#define KO_ATTR_CREATION_DATE 0x40000028U
// u32: the read succeeds and leaves the value alone.
#define KO_ATTR_LIFETIME 0x40000029U
// u32, a packed date and a packed time: when its space was last reclaimed.
#define KO_ATTR_RECLAIM_DATE 0x4000002AU
#define KO_ATTR_RECLAIM_TIME 0x4000002BU
// u32: how many of its users count as active.
#define KO_ATTR_ACTIVE_USERS 0x4000004CU
// u32: the bytes in use in its directory, message index and message text.
#define KO_ATTR_SHARED_FILES_SIZE 0x4000004DU
// u32 each: its stored messages and their bytes, and the gaps between them and theirs.
#define KO_ATTR_STORED_MESSAGES 0x4000004EU
#define KO_ATTR_STORED_BYTES 0x4000004FU
#define KO_ATTR_FREE_EXTENTS 0x40000050U
#define KO_ATTR_FREE_BYTES 0x40000051U

// The post office's switches: u16, 1 or 0. A set changes the session's own post office. A
// read gives the switch of the post office at which the user is located.

// Set with KO_RIGHT_SETTINGS:
#define KO_ATTR_TRASH_ENABLED 0x20000019U          // clients keep deleted mail in the trash folder
#define KO_ATTR_MESSAGE_LOG_ENABLED 0x20400001U    // a copy of sent mail goes to the message log
#define KO_ATTR_WRITE_ONLY_UNDER_LOCK 0x20000038U  // later sessions hold files open for reading
#define KO_ATTR_LOCK_STAMPS 0x20000045U            // later sessions stamp their locks
#define KO_ATTR_SITE_SWITCH_1 0x20000037U          // the library only stores these two
#define KO_ATTR_SITE_SWITCH_2 0x20000039U
// Set with KO_RIGHT_EXCHANGE; the library only stores it:
#define KO_ATTR_EXCHANGE_SWITCH 0x2000003EU
// Set by PO:
#define KO_ATTR_AUTOMATIC_UPDATES 0x2000003DU  // of directories; read as this session has it
#define KO_ATTR_ADMIN_SWITCH_1 0x2000003FU     // the library only stores these five
#define KO_ATTR_ADMIN_SWITCH_2 0x20000040U
#define KO_ATTR_ADMIN_SWITCH_3 0x20000041U
#define KO_ATTR_ADMIN_SWITCH_4 0x20000042U
#define KO_ATTR_ADMIN_SWITCH_5 0x20000043U

// The settings of the directory updates, set with KO_RIGHT_DIRECTORY_UPDATES.

// u16, one switch under two ids: changes to the directory are queued and sent.
#define KO_ATTR_SEND_UPDATES 0x2000004BU
#define KO_ATTR_SEND_UPDATES_ALIAS 0x2000003BU
// u16: so are changes to boards and lists.
#define KO_ATTR_SEND_BOARD_UPDATES 0x20000031U
// u16 switches that the library only stores.
#define KO_ATTR_UPDATE_SWITCH_1 0x2000002FU
#define KO_ATTR_UPDATE_SWITCH_2 0x20000030U
#define KO_ATTR_UPDATE_SWITCH_3 0x20000032U
// u32: the property flags of other post offices, and of uncounted users, that have none of their
// own.
#define KO_ATTR_POST_OFFICE_PROPERTY_FLAGS 0x40000052U
#define KO_ATTR_UNCOUNTED_USER_PROPERTY_FLAGS 0x40000053U

// u32 numbers that the library only stores, set with KO_RIGHT_SETTINGS.

#define KO_ATTR_SITE_NUMBER_1 0x40000055U
#define KO_ATTR_SITE_NUMBER_2 0x40000056U
#define KO_ATTR_SITE_NUMBER_3 0x40000057U
#define KO_ATTR_SITE_NUMBER_4 0x40000058U
#define KO_ATTR_SITE_NUMBER_5 0x40000059U
// The exchange settings for each other post office have these three too.
#define KO_ATTR_EXCHANGE_SETTING_1 0x4000005BU
#define KO_ATTR_EXCHANGE_SETTING_2 0x4000005CU
#define KO_ATTR_EXCHANGE_SETTING_3 0x4000005DU

// A registered session only: preferences that the user's mailbox stores for the
// application. Such a session takes no set at all but from an administrator. Without a login it
// answers only KO_ATTR_COMPARE_OPTION, KO_ATTR_SESSION_CODE_PAGE and KO_ATTR_TEXT_LIBRARY.

// u32.
#define KO_ATTR_PREFERENCE_NUMBER_1 0x40000002U
#define KO_ATTR_PREFERENCE_NUMBER_2 0x40000003U
#define KO_ATTR_PREFERENCE_NUMBER_3 0x40000006U
// Switches: read as a u32, 1 or 0, and set from a u16. The third takes the id of
// KO_ATTR_MAILBOX.
#define KO_ATTR_PREFERENCE_SWITCH_1 0x40000007U
#define KO_ATTR_PREFERENCE_SWITCH_2 0x40000008U
#define KO_ATTR_PREFERENCE_SWITCH_3 0x40000009U
#define KO_ATTR_PREFERENCE_SWITCH_4 0x4000000AU
#define KO_ATTR_PREFERENCE_SWITCH_5 0x4000000BU
#define KO_ATTR_PREFERENCE_SWITCH_6 0x4000000EU
// A text, and (u32, read-only) its stored size.
#define KO_ATTR_PREFERENCE_TEXT 0x5000000CU
#define KO_ATTR_PREFERENCE_TEXT_SIZE 0x4000000DU
// These answer KO_ERR_UNSUPPORTED.
#define KO_ATTR_PREFERENCE_UNSUPPORTED_1 0x40000001U
#define KO_ATTR_PREFERENCE_UNSUPPORTED_2 0x40000004U
#define KO_ATTR_PREFERENCE_UNSUPPORTED_3 0x40000005U

// The properties handle: the password rules, all u16. They are read without a login, and
// set with KO_RIGHT_SETTINGS, or on a mobile post office by an administrator.

#define KO_PROPERTY_MIN_PASSWORD_LENGTH 0x30000004U
// In days; 0 is for ever.
#define KO_PROPERTY_PASSWORD_LIFETIME 0x30000008U
// How many wrong passwords in a row lock a user out; 0 is no limit.
#define KO_PROPERTY_LOCKOUT_LIMIT 0x30000010U
// 1: a user must replace a password that an administrator has set or unlocked.
#define KO_PROPERTY_REPLACE_GIVEN_PASSWORD 0x30000002U
// Switches that the library only stores.
#define KO_PROPERTY_PASSWORD_SWITCH_1 0x30000001U
#define KO_PROPERTY_PASSWORD_SWITCH_2 0x20000033U
#define KO_PROPERTY_PASSWORD_SWITCH_3 0x20000034U

#endif  // KO_SESSION_ATTRIBUTES_H_
