// Sessions: opening one, logging in, passwords, and what a session knows.
#ifndef KO_SESSION_CALLS_H_
#define KO_SESSION_CALLS_H_

#include <stdint.h>

#include "ko/callbacks.h"
#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"
#include "ko/login.h"
#include "ko/options.h"
#include "ko/version.h"

// The most characters that KoRegisterApp keeps of a name.
#define KO_MAX_APPLICATION_NAME 129

// The mode of a session. The post office itself knows whether it is a mobile one.
#define KO_SESSION_PLAIN 0U
#define KO_SESSION_REGISTERED 1U  // it also has the KO_ATTR_PREFERENCE_ attributes

KO_BEGIN_CALLS

// The process. Neither call waits for the library's lock.

// Answers KO_VERSION.
KO_API uint16_t KO_CALL KoVersion(void);
// Names the application for all later calls of KoOpenSession, and answers `id`. A NULL name keeps
// the former one.
KO_API uint16_t KO_CALL KoRegisterApp(const char* name, uint16_t id);

// Opening and closing. `path` is the post office's directory. Close the answer with KoCloseSession.

// For the application of KoRegisterApp. It tells the post office's version table that it is of this
// library's own version. A failure gives no cause.
KO_API KoHandle KO_CALL KoOpenSession(const char* path);
// The same for the application named here. It is a plain session in any mode.
KO_API KoHandle KO_CALL KoOpenServiceSession(const char* path, const char* application_name,
                                             uint16_t application_id, uint32_t mode);
// With the caller's own KO_OPT_ options. `error`, unless NULL, receives KO_OK or the cause of the
// failure.
KO_API KoHandle KO_CALL KoOpenRegisteredSession(const char* path, uint32_t mode, KoError* error,
                                                const KoOption* options, uint16_t count);
// Does not log out. Always answers KO_OK.
KO_API KoError KO_CALL KoCloseSession(KoHandle session);

// Logging in. `name` is a user's, as "First Last" or "Last, First", or for the administrator the
// post office's. With KO_ERR_PASSWORD_SHORT and KO_ERR_PASSWORD_EXPIRED the login stands. A second
// login needs a logout first. Without a session these answer KO_ERR_NO_SESSION.

// Reads at most KO_PASSWORD_BLOCK_SIZE characters of the password; no stored one has that many.
// NULL is the empty password.
KO_API KoError KO_CALL KoLoginSession(KoHandle session, const char* name, const char* password);
// With the `length` bytes of a KO_ATTR_PASSWORD_BLOCK. More than KO_PASSWORD_BLOCK_SIZE are neither
// read nor accepted.
KO_API KoError KO_CALL KoEncryptedLoginSession(KoHandle session, const char* name,
                                               const void* block, uint16_t length);
// With credentials of any kind.
KO_API KoError KO_CALL KoAlternateLoginSession(KoHandle session, const char* name,
                                               const KoCredentials* credentials);
// A guest has no mailbox and no rights.
KO_API KoError KO_CALL KoLoginGuestSession(KoHandle session);
// Sends the directory updates that are waiting, and logs out. Always answers KO_OK: to learn
// whether they were sent, call KoADESendUpdates first.
KO_API KoError KO_CALL KoLogoutSession(KoHandle session);

// Passwords: the user's, and the one with which the post office calls others. Without a session
// these answer KO_ERR_NO_SESSION.

// The new one is shorter than KO_PASSWORD_BLOCK_SIZE bytes. Passwords ignore case.
KO_API KoError KO_CALL KoChangePassword(KoHandle session, const char* new_password);
// Answers KO_ERR_FAILED for a wrong one, and KO_OK also when the user has no password.
KO_API KoError KO_CALL KoVerifyOldPassword(KoHandle session, const char* password);
KO_API KoError KO_CALL KoChangeCallPassword(KoHandle session, const char* new_password);
KO_API KoError KO_CALL KoVerifyOldCallPassword(KoHandle session, const char* password);

// Facts, which need a login. A text is copied whole, with its terminator, or not at all; `size` is
// that of the buffer.

// KO_ATTR_ADMINISTRATOR_NAME. Answers its length without the terminator; 0 when it does not fit, or
// when KO_ATTR_ADMINISTRATOR_ID names nobody.
KO_API uint16_t KO_CALL KoAdminName(KoHandle session, char* buffer, uint16_t size);
// The post office's name; on a mobile one, that of the user's post office. Answers its length with
// the terminator, or 0 when it does not fit.
KO_API uint16_t KO_CALL KoPostOfficeName(KoHandle session, char* buffer, uint16_t size);
// KO_ATTR_POST_OFFICE_PATH.
KO_API KoError KO_CALL KoPostOfficePath(KoHandle session, char* buffer, uint16_t size);
// KO_ATTR_CREATION_DATE.
KO_API KoError KO_CALL KoPostOfficeCreateDate(KoHandle session, uint32_t* date);
// Answers KO_OK and leaves `lifetime` as it is: a post office has none.
KO_API KoError KO_CALL KoPostOfficeLifetime(KoHandle session, uint32_t* lifetime);
// KO_ATTR_RECLAIM_DATE and KO_ATTR_RECLAIM_TIME.
KO_API KoError KO_CALL KoLastReclaimDateTime(KoHandle session, uint32_t* date, uint32_t* time);
// The user's KO_ATTR_MAILBOX and, unless `name` is NULL, his name. A name that does not fit is no
// failure.
KO_API KoError KO_CALL KoUserID(KoHandle session, uint32_t* id, char* name, uint16_t size);
// Always answers 1, even without a session.
KO_API uint16_t KO_CALL KoFaxEnabled(KoHandle session);
// KO_ATTR_TRASH_ENABLED, KO_ATTR_MESSAGE_LOG_ENABLED and KO_ATTR_AUTO_RECEIPT.
KO_API uint16_t KO_CALL KoTrashEnabled(KoHandle session);
KO_API uint16_t KO_CALL KoMsgLogEnabled(KoHandle session);
KO_API uint16_t KO_CALL KoGetAutoReceipt(KoHandle session);
// One of the KO_LOGIN_ kinds.
KO_API uint16_t KO_CALL KoLoginType(KoHandle session);
// 1 for the post office's own login and for its administrator user, else 0.
KO_API uint16_t KO_CALL KoAdminLoggedIn(KoHandle session);

// Choices for the life of the session. A NULL procedure removes the former one.

KO_API void KO_CALL KoSetAutoReceipt(KoHandle session, uint16_t on);
// The application's own three numbers in KO_ATTR_SENDER_PROGRAM.
KO_API void KO_CALL KoSetSender(KoHandle session, uint16_t first, uint16_t second, uint32_t value);
KO_API void KO_CALL KoSetTaskCallBack(KoHandle session, KoTaskCallback procedure);
KO_API void KO_CALL KoSetLockCallBack(KoHandle session, KoLockCallback procedure);
KO_API void KO_CALL KoSetSessionErrorProc(KoHandle session, KoSessionErrorProc procedure);

KO_END_CALLS

#endif  // KO_SESSION_CALLS_H_
