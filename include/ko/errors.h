// The error codes. A call that can fail answers KO_OK or one of these, and a handle keeps the code
// of its last failure for KoGetLastError.
#ifndef KO_ERRORS_H_
#define KO_ERRORS_H_

#include <stdint.h>

typedef int16_t KoError;

enum {
  // Success.
  KO_OK = 0,
  // A null or unsuitable argument, no current item, the end of a list, or any failure that has no
  // code of its own.
  KO_ERR_FAILED = -1,
  // The message header has no room for the value.
  KO_ERR_HEADER_FULL = -2,
  // Not all bytes could be written; usually the disk is full.
  KO_ERR_SHORT_WRITE = -3,
  // No file was given, or the file is not what it should be.
  KO_ERR_BAD_FILE = -4,
  // Out of memory, or a text that cannot be converted.
  KO_ERR_NO_MEMORY = -5,
  // The password is wrong.
  KO_ERR_WRONG_PASSWORD = -6,
  // A warning: the login stands, but the password is below the minimum length.
  KO_ERR_PASSWORD_SHORT = -7,
  // A warning: the login stands, but the password is due to be replaced.
  KO_ERR_PASSWORD_EXPIRED = -8,
  // The call needs a login.
  KO_ERR_NOT_LOGGED_IN = -9,
  // Too many failed logins have locked the mailbox.
  KO_ERR_LOCKED_OUT = -10,
  // The message header is damaged.
  KO_ERR_BAD_HEADER = -12,
  // A right is missing, or the handle does not offer the operation.
  KO_ERR_NOT_PERMITTED = -13,
  // The directory does not know the name.
  KO_ERR_NO_SUCH_USER = -14,
  // The post office could not be opened.
  KO_ERR_OPEN_FAILED = -15,
  // The format does not suit the item's class.
  KO_ERR_WRONG_FORMAT = -17,
  // The attribute cannot be a column of a view.
  KO_ERR_BAD_COLUMN = -18,
  // Another program held a file for too long.
  KO_ERR_LOCK_TIMEOUT = -20,
  // A file's lock could not be released.
  KO_ERR_UNLOCK_FAILED = -21,
  // The handle is no session.
  KO_ERR_NO_SESSION = -22,
  // The user's entry is marked against this login.
  KO_ERR_LOGIN_REFUSED = -33,
  // The name, recipient or post office is there already.
  KO_ERR_DUPLICATE = -37,
  // The handle has no such attribute.
  KO_ERR_UNKNOWN_ATTRIBUTE = -40,
  // The name or text is too long.
  KO_ERR_TEXT_TOO_LONG = -41,
  // An entry of this kind cannot be used here.
  KO_ERR_WRONG_ENTRY = -42,
  // The folder would come to lie beneath itself.
  KO_ERR_FOLDER_BENEATH_ITSELF = -45,
  // The archive has no message at that place. No call answers it: a walk simply ends there.
  KO_ERR_END_OF_ARCHIVE = -46,
  // The archive's tail is damaged, so nothing can be appended.
  KO_ERR_ARCHIVE_DAMAGED = -47,
  // The post office is shut down.
  KO_ERR_SHUT_DOWN = -49,
  // A recipient cannot be addressed, or did not get the message.
  KO_ERR_UNDELIVERABLE = -50,
  // The client descriptor is malformed.
  KO_ERR_BAD_CLIENT = -51,
  // The destination has this message already.
  KO_ERR_ALREADY_COPIED = -54,
  // The operation is not supported.
  KO_ERR_UNSUPPORTED = -55,
  // The message is not stored in a form that this library reads.
  KO_ERR_MESSAGE_MOVED = -56,
  // The post office's version table excludes this client.
  KO_ERR_VERSION_EXCLUDED = -57,
  // The client is older than the version table's minimum.
  KO_ERR_VERSION_TOO_OLD = -58,
  // A required option or argument is missing.
  KO_ERR_MISSING_ARGUMENT = -59,
  // A chain of locations, aliases or folders would loop, or does.
  KO_ERR_LOOP = -60,
  // The message has nobody to go to.
  KO_ERR_NO_RECIPIENT = -61,
  // The new password is below the minimum length.
  KO_ERR_NEW_PASSWORD_SHORT = -62,
  // The criteria function of a view stopped the gathering of its rows.
  KO_ERR_STOPPED = -63,
  // The entry cannot have this address: a post office is no alias of a user.
  KO_ERR_BAD_ADDRESS = -64,
  // The comment is too long.
  KO_ERR_COMMENT_TOO_LONG = -65,
  // The disk is full.
  KO_ERR_NO_SPACE = -66,
  // The file has ended.
  KO_ERR_END_OF_FILE = -67
};

#endif  // KO_ERRORS_H_
