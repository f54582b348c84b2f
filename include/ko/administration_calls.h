// Creating a post office, shutting it down and starting it up again.
#ifndef KO_ADMINISTRATION_CALLS_H_
#define KO_ADMINISTRATION_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/creation_options.h"
#include "ko/errors.h"
#include "ko/handle.h"
#include "ko/options.h"

KO_BEGIN_CALLS

// Creating. The administrator logs in with the post office's `name` and `password`. A missing or
// NULL argument or option answers KO_ERR_MISSING_ARGUMENT, and a directory that holds a post office
// KO_ERR_DUPLICATE; neither writes anything. A failure after the files were made leaves them there.

// A post office that many share. It keeps trash and a message log, locks a user out after three
// wrong passwords, and calls other post offices with the administrator's password.
KO_API KoError KO_CALL KoCreateLanPO(const char* name, const char* password,
                                     const KoOption* options, uint16_t count);
// A post office for one user, who carries it with him, and that user.
KO_API KoError KO_CALL KoCreateMobilePO(const char* name, const char* password,
                                        const KoOption* options, uint16_t count);

// Without a session, all that follow answer KO_ERR_NO_SESSION.

// Creates nothing, and answers KO_ERR_UNSUPPORTED.
KO_API KoError KO_CALL KoCreatePO(KoHandle session);

// Shutting down. These three need KO_RIGHT_SHUTDOWN and an administrator's login.

// Refuses new sessions from now on, and asks those that are open to leave within `minutes`, 180 at
// most. They are not told: each asks KoIsPOShutdown now and then.
KO_API KoError KO_CALL KoShutdownPO(KoHandle session, uint16_t minutes);
// `complete` receives 1 when every other session has been closed, else 0.
KO_API KoError KO_CALL KoIsPOShutdownComplete(KoHandle session, uint16_t* complete);
KO_API KoError KO_CALL KoStartupPO(KoHandle session);

// For any login. `shut_down` receives 1 or 0, and `minutes_left` the time that is left to leave.
KO_API KoError KO_CALL KoIsPOShutdown(KoHandle session, uint16_t* shut_down, int16_t* minutes_left);

KO_END_CALLS

#endif  // KO_ADMINISTRATION_CALLS_H_
