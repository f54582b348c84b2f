// The option tables with which a session is opened or a post office is created.
#ifndef KO_OPTIONS_H_
#define KO_OPTIONS_H_

#include <stdint.h>

// One option. `value` always points at the value, whose type the id's top four bits give: 1 a
// text with its terminator, 2 a uint16_t, 4 a uint32_t. The library neither keeps nor changes a
// table. Of two options with the same id the first counts.
typedef struct KoOption {
  uint32_t id;
  const void* value;
} KoOption;

// The application, as the post office's version table admits or refuses it.
typedef struct KoClientInfo {
  uint16_t kind;      // 0
  uint16_t program;   // 1-127
  uint16_t platform;  // 1-1023
  uint16_t major;     // 6-15
  uint16_t minor;     // 0-9
  uint16_t sub;       // 0-9
  uint16_t revision;  // 0-99
  uint16_t release;   // 0-3
  uint16_t build;     // 0-999
} KoClientInfo;

// The application. None of these is read when KO_OPT_PARENT_SESSION is given.

// text, required: the application's name.
#define KO_OPT_APPLICATION_NAME 0x1000002CU
// Points at a KoClientInfo, although its id is that of a text.
#define KO_OPT_CLIENT_INFO 0x10000041U

// The members of KoClientInfo one by one, read only without KO_OPT_CLIENT_INFO. These five are
// then required:
#define KO_OPT_CLIENT_PLATFORM 0x40000032U  // u32, of which the low half counts
#define KO_OPT_CLIENT_MAJOR 0x2000001BU     // u16, like all that follow
#define KO_OPT_CLIENT_MINOR 0x2000001CU
#define KO_OPT_CLIENT_SUB 0x2000001EU
#define KO_OPT_CLIENT_RELEASE 0x2000001DU
// These three count as 0 when absent, but no post office admits program 0:
#define KO_OPT_CLIENT_PROGRAM 0x20000027U
#define KO_OPT_CLIENT_REVISION 0x20000025U
#define KO_OPT_CLIENT_BUILD 0x20000026U

// u16: 1 opens the post office even though it is shut down.
#define KO_OPT_IGNORE_SHUTDOWN 0x2000003AU

// Any session.

// u16: 1 keeps the library from running QVREGMOD.EXE.
#define KO_OPT_NO_EXTERNAL_PROGRAM 0x2000004DU
// u16: the code page in which the session hands over the texts of directory entries and
// folders. Without it they are in the code page in which the post office stores them.
#define KO_OPT_SESSION_CODE_PAGE 0x2000004AU

// A session opened through another one.

// u32: the KO_ATTR_SESSION_TOKEN of a session that is logged in. The new session is of the
// same application.
#define KO_OPT_PARENT_SESSION 0x40000038U
// text: the user as whose delegate the new session starts, logged in. That user must have
// admitted the parent session's user (KO_DELEGATE_...). The parent must be on the same post
// office and be no delegate session itself.
#define KO_OPT_MAILBOX_OWNER 0x1000002DU
// u16: not 0 when the application keeps to the limits of a KO_DELEGATE_LIMITED permission.
#define KO_OPT_ACCEPT_LIMITS 0x2000004EU

#endif  // KO_OPTIONS_H_
