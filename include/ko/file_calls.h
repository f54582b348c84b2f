// Plain files, anywhere that the process can reach, with the sharing rules of a post office's own.
#ifndef KO_FILE_CALLS_H_
#define KO_FILE_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"
#include "ko/seek_origin.h"

// KoFileOpen skips this many characters at the start of a name. They are the caller's to use.
#define KO_FILE_NAME_PREFIX_LENGTH 7

// The mode of KoFileOpen: one of the first two, with any of the others.
#define KO_FILE_READ 0x0U
#define KO_FILE_READ_WRITE 0x2U
#define KO_FILE_SHARED 0x40U  // others may have the file open too
#define KO_FILE_CREATE 0x80U  // make the file first, or empty it

KO_BEGIN_CALLS

// Opens the path that follows the name's prefix. Close the answer with KoFileClose.
KO_API KoHandle KO_CALL KoFileOpen(KoHandle session, const char* name, uint32_t mode);
// Answers whether all that was written has arrived, or KO_ERR_BAD_FILE without a file. The handle
// is gone whatever it answers.
KO_API KoError KO_CALL KoFileClose(KoHandle file);
// Both answer the number of bytes moved. A failure shows only as a short count, and as the last
// error.
KO_API uint32_t KO_CALL KoFileRead(KoHandle file, void* buffer, uint32_t length);
KO_API uint32_t KO_CALL KoFileWrite(KoHandle file, const void* data, uint32_t length);
// Answers the new position.
KO_API uint32_t KO_CALL KoFileSeek(KoHandle file, int32_t offset, uint16_t origin);
// The size of the file that the path now names, and the free bytes of its disk.
KO_API uint32_t KO_CALL KoFileSize(KoHandle file);
KO_API uint32_t KO_CALL KoFileSpace(KoHandle file);

KO_END_CALLS

#endif  // KO_FILE_CALLS_H_
