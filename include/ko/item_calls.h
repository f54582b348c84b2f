// Reading and writing the content of a message's items, and reading a fax as a PCX image.
#ifndef KO_ITEM_CALLS_H_
#define KO_ITEM_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"
#include "ko/seek_origin.h"

// The modes of KoItemOpen. The items of a stored message can only be read.
#define KO_ITEM_READ 1U
#define KO_ITEM_WRITE 2U
#define KO_ITEM_READ_WRITE 3U

// What KoItemSeek answers for a position that it cannot go to.
#define KO_ITEM_SEEK_FAILED 0xFFFFFFFFU

#define KO_PCX_HEADER_SIZE 128U

// The operations of KoReadPCX. `count` is the size of the buffer, and counts as 65535 at most.

// The header, once. Answers KO_PCX_HEADER_SIZE, or 0.
#define KO_PCX_READ_HEADER 7U
// The header if it has not been read, else the next block of the PCX file. Answers its length, and
// 0 at the end.
#define KO_PCX_READ_BLOCK 9U
// After the header: the next row, one bit a pixel, with 1 for white. Answers its length in bytes,
// and 0 at the end.
#define KO_PCX_READ_ROW 1U
// Stores a uint16_t that is not 0 when each row of KO_PCX_READ_ROW is to be shown twice. Answers
// 0xFFFF, as an unknown operation does.
#define KO_PCX_GET_DOUBLING 11U
// Save the whole image, as PCX or as it is stored, to the path in `buffer`. They answer a KoError
// as a uint16_t.
#define KO_PCX_SAVE 3U
#define KO_PCX_SAVE_STORED 12U

KO_BEGIN_CALLS

// Opens the item on which a KO_TYPE_ITEMS list stands, in one of the KO_FORMAT_ formats. Close the
// answer with KoItemClose.
KO_API KoHandle KO_CALL KoItemOpen(KoHandle items, uint32_t format, uint32_t mode);
// What was written counts only from here on, and only if this answers KO_OK. The handle is gone
// whatever it answers.
KO_API KoError KO_CALL KoItemClose(KoHandle item);
// Both answer the number of bytes moved. A failure shows only as a short count, and as the last
// error.
KO_API uint32_t KO_CALL KoItemRead(KoHandle item, void* buffer, uint32_t length);
KO_API uint32_t KO_CALL KoItemWrite(KoHandle item, const void* data, uint32_t length);
// Answers the new position, or KO_ITEM_SEEK_FAILED; without an item, 0.
KO_API uint32_t KO_CALL KoItemSeek(KoHandle item, int32_t offset, uint32_t origin);
KO_API uint32_t KO_CALL KoItemTell(KoHandle item);
// As KoGetAttribute and KoSetAttribute, for the attributes of an open item.
KO_API KoError KO_CALL KoItemGetAttribute(KoHandle item, uint32_t id, void* value);
KO_API KoError KO_CALL KoItemSetAttribute(KoHandle item, uint32_t id, const void* value);

// Opens the fax on which a KO_TYPE_ITEMS list stands. Nothing is read yet, so an item that is no
// fax shows only at the first KoReadPCX. Close the answer with KoClosePCX.
KO_API KoHandle KO_CALL KoOpenPCX(KoHandle items);
KO_API uint32_t KO_CALL KoReadPCX(KoHandle image, uint32_t operation, uint32_t count, void* buffer);
// The position in the stored bytes, the header included. Rows that were prepared before a seek are
// still delivered after it. Without an image both answer 0.
KO_API uint32_t KO_CALL KoTellPCX(KoHandle image);
KO_API KoError KO_CALL KoSeekPCX(KoHandle image, uint32_t position);
// Always answers KO_OK.
KO_API KoError KO_CALL KoClosePCX(KoHandle image);

KO_END_CALLS

#endif  // KO_ITEM_CALLS_H_
