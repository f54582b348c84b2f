// The options of KoCreateLanPO and KoCreateMobilePO. They also need KO_OPT_APPLICATION_NAME, and
// KO_OPT_CLIENT_INFO or its members.
#ifndef KO_CREATION_OPTIONS_H_
#define KO_CREATION_OPTIONS_H_

#include <stdint.h>

// text, required: the directory that holds the template pack QVPOPACK and the version table.
#define KO_OPT_TEMPLATE_DIRECTORY 0x10000030U
// text, required: the new post office's directory. It is made if need be, but its parent is not.
#define KO_OPT_NEW_DIRECTORY 0x10000031U

// Points at a KoPostOfficeSetup, although its id is that of a text. The library writes to it.
#define KO_OPT_SETUP 0x10000042U

// The setup piece by piece: read only without KO_OPT_SETUP, and then all required.

// text: two letters, such as "en".
#define KO_OPT_LANGUAGE 0x1000003BU
// u32: the post office's code page in the low half. For KoCreateMobilePO, the high half is the
// setup's `other_language`.
#define KO_OPT_CODE_PAGE 0x40000031U
// text each: the name of that folder in every mailbox. A NULL value keeps the template's.
#define KO_OPT_INBOX_NAME 0x10000033U
#define KO_OPT_OUTBOX_NAME 0x10000034U
#define KO_OPT_MESSAGE_LOG_NAME 0x10000035U
#define KO_OPT_DRAFTS_NAME 0x10000036U
#define KO_OPT_STATIONERY_NAME 0x10000037U
#define KO_OPT_SESSION_LOG_NAME 0x10000038U
#define KO_OPT_TRASH_NAME 0x10000039U
#define KO_OPT_USER_FOLDERS_NAME 0x1000003AU

// KoCreateLanPO only. u16 each, 0 when absent.

// Not 0 turns the automatic directory updates on.
#define KO_OPT_AUTOMATIC_UPDATES 0x2000003DU
// The first value of KO_ATTR_EXCHANGE_SWITCH.
#define KO_OPT_EXCHANGE_SWITCH 0x2000003EU

// KoCreateMobilePO only.

// text, required: the name of its one user.
#define KO_OPT_USER_NAME 0x10000032U
// text: that user's password.
#define KO_OPT_USER_PASSWORD 0x10000043U
// text: a line for the KO_TYPE_ENTRY_TEXT of the post office's own entry.
#define KO_OPT_ENTRY_TEXT_LINE 0x1000003CU

// The places of KoPostOfficeSetup's folder names.
enum {
  KO_SETUP_INBOX,
  KO_SETUP_OUTBOX,
  KO_SETUP_MESSAGE_LOG,
  KO_SETUP_DRAFTS,
  KO_SETUP_TRASH,
  KO_SETUP_SESSION_LOG,
  KO_SETUP_STATIONERY,
  KO_SETUP_VIEWS,
  KO_SETUP_RULES,
  KO_SETUP_PREFERENCES,
  KO_SETUP_USER_FOLDERS,
  KO_SETUP_FOLDER_COUNT
};

// In its flags: a shutdown marker in the new directory does not stop the making of the files.
#define KO_SETUP_IGNORE_SHUTDOWN 0x1U

// A 32-bit build has no gap after the flags.
#if UINTPTR_MAX == UINT32_MAX
#pragma pack(push, 2)
#endif
// Both calls fill in `client_version`, `name` and `password`. KoCreateLanPO also sets
// `setup_value` and `flags` to 0, and `other_language` from `language`.
typedef struct KoPostOfficeSetup {
  uint32_t client_version[2];  // KO_ATTR_CLIENT_PROGRAM and KO_ATTR_CLIENT_VERSION
  int32_t setup_value;         // only stored, and not when it is negative
  uint16_t code_page;
  uint16_t other_language;  // 0 for English: see KO_ATTR_COMPARE_OPTION
  const char* language;
  const char* name;
  const char* password;
  const char* folder_names[KO_SETUP_FOLDER_COUNT];  // NULL keeps the template's
  uint16_t flags;
} KoPostOfficeSetup;
#if UINTPTR_MAX == UINT32_MAX
#pragma pack(pop)
#endif

#endif  // KO_CREATION_OPTIONS_H_
