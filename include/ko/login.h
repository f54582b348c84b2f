// Logging in: the credentials, the kinds of login, and what a login may do.
#ifndef KO_LOGIN_H_
#define KO_LOGIN_H_

#include <stdint.h>

// The size of a password as a mailbox stores it, and the most characters of a typed one.
#define KO_PASSWORD_BLOCK_SIZE 64
// The size of the response to a challenge, with its terminator.
#define KO_CHALLENGE_RESPONSE_SIZE 33

// Which member of KoCredentials holds the proof.
#define KO_CREDENTIALS_PASSWORD 0U
#define KO_CREDENTIALS_BLOCK 1U
#define KO_CREDENTIALS_CHALLENGE 2U

typedef struct KoCredentials {
  uint32_t kind;  // KO_CREDENTIALS_...
  union {
    char password[KO_PASSWORD_BLOCK_SIZE + 1];
    // The stored form, as KO_ATTR_PASSWORD_BLOCK gives it. Length 0 is the empty password.
    struct {
      uint16_t length;
      uint8_t bytes[KO_PASSWORD_BLOCK_SIZE];
    } block;
    // The response is the MD5 digest, in lower-case hexadecimal, of the challenge followed by
    // the password as it is stored: in upper case, in the post office's code page.
    struct {
      const char* text;
      char response[KO_CHALLENGE_RESPONSE_SIZE];
    } challenge;
  } proof;
} KoCredentials;

// Who is logged in.
#define KO_LOGIN_NONE 0
#define KO_LOGIN_USER 1
// The user whom KO_ATTR_ADMINISTRATOR_ID names. On a mobile post office this user has every
// right.
#define KO_LOGIN_ADMINISTRATOR_USER 2
// The post office itself, by its own name and password. It has every right.
#define KO_LOGIN_POST_OFFICE 3
#define KO_LOGIN_GUEST 4

// The rights that the post office can grant to a user.
#define KO_RIGHT_ENTRIES 0x1U             // add, change and delete users, aliases and post offices
#define KO_RIGHT_LISTS 0x2U               // the same for public lists
#define KO_RIGHT_BOARDS 0x4U              // the same for bulletin boards
#define KO_RIGHT_EXCHANGE 0x8U            // the settings for the exchange with other post offices
#define KO_RIGHT_SETTINGS 0x10U           // the post office's settings and password rules
#define KO_RIGHT_DIRECTORY_UPDATES 0x20U  // the settings of the automatic directory updates
#define KO_RIGHT_PROPERTY_FLAGS 0x40U     // the property flags of entries
#define KO_RIGHT_PASSWORDS 0x80U          // other users' passwords and lockouts
#define KO_RIGHT_SHUTDOWN 0x200U          // shut the post office down and start it up
#define KO_RIGHT_ALL 0xFFFFFFFFU

// The permission that a user gives to a delegate. The library reads these bits when the delegate
// opens the session; any others are for applications.
#define KO_DELEGATE_ADMITTED 0x1U
// The delegate gets in only with KO_DELEGATE_LIMITED_ADMITTED and KO_OPT_ACCEPT_LIMITS as well.
#define KO_DELEGATE_LIMITED 0x8U
#define KO_DELEGATE_LIMITED_ADMITTED 0x20U

#endif  // KO_LOGIN_H_
