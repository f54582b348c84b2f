// Walking, searching and changing any list, and shaping an extended view.
#ifndef KO_LIST_CALLS_H_
#define KO_LIST_CALLS_H_

#include <stdint.h>

#include "ko/calling_convention.h"
#include "ko/errors.h"
#include "ko/handle.h"
#include "ko/view.h"

// As the position of KoAdd: a message or a folder is copied, or leaves its former place.
#define KO_POSITION_COPY 0U
#define KO_POSITION_MOVE 0xFFFFFFFFU

// Judges the item on which `list`, the view's inner list, stands, with one of the KO_ROW_ answers.
// It runs outside the library's lock and may read the list, but neither move nor close it.
typedef uint32_t(KO_CALL* KoCriteriaFunc)(KoHandle list, void* user_data);

KO_BEGIN_CALLS

// Moving. Each answers the id of the item reached, or 0 when there is none. The end of some lists
// leaves KO_ERR_FAILED as the last error; any other code is a real failure.

KO_API uint32_t KO_CALL KoFirst(KoHandle list);
KO_API uint32_t KO_CALL KoLast(KoHandle list);
KO_API uint32_t KO_CALL KoNext(KoHandle list);
KO_API uint32_t KO_CALL KoPrev(KoHandle list);
// Goes to an item whose attribute has the value at `value`, as the KO_MATCH_ flags say. With
// KO_ATTR_CURRENT_ITEM the value is an item's id.
KO_API uint32_t KO_CALL KoMatch(KoHandle list, uint32_t id, const void* value, uint32_t flags);
// Goes to the item at that position, counted from 0, or to the last one. A directory does not
// count: it goes as far into the alphabet as the position is into the list, as for a scroll bar,
// and may reach no item.
KO_API uint32_t KO_CALL KoLocate(KoHandle list, uint32_t position);

// The id of the item on which the list stands, or 0.
KO_API uint32_t KO_CALL KoCurrent(KoHandle list);
KO_API uint32_t KO_CALL KoCount(KoHandle list);
// How many items the list can hold; 0 for most.
KO_API uint32_t KO_CALL KoCapacity(KoHandle list);
// Does nothing, and answers KO_OK. To filter a list, use KoSetCriteriaFunc.
KO_API KoError KO_CALL KoSetCriteria(KoHandle list, ...);

// Changing. A name may be NULL or empty, which is none. A list that takes no such change answers
// KO_ERR_NOT_PERMITTED, and one that takes no such source KO_ERR_FAILED.

// Makes a new item.
KO_API KoError KO_CALL KoCreate(KoHandle list, const char* name);
// Adds the item on which `source` stands, or with NULL a new one. What `position` means is the
// list's affair: for recipients it is a KO_RECIPIENT_ kind.
KO_API KoError KO_CALL KoAdd(KoHandle list, KoHandle source, uint32_t position, const char* name);
// Adds the item on which `source` stands, and takes it from there only when that has succeeded. A
// message moves to a list of messages or an archive, and a folder to a list of folders. Nothing
// moves out of an archive, or into a list of locations or of text lines. A recipient moves only to
// recipients or members.
KO_API KoError KO_CALL KoMove(KoHandle list, KoHandle source, uint32_t position, const char* name);
// Deletes the item on which the list stands.
KO_API KoError KO_CALL KoDestroy(KoHandle list);

// Extended views, and no other lists. Arrays of ids end in a 0.

// The attributes whose values the view keeps for each row, in place of the former or beside them.
// NULL stands for none.
KO_API KoError KO_CALL KoSetColumns(KoHandle view, const uint32_t* ids);
KO_API KoError KO_CALL KoAddColumns(KoHandle view, const uint32_t* ids);
// Sorts by these attributes, the first foremost. With a count of 0, `fields` may be NULL.
KO_API KoError KO_CALL KoSetSortFields(KoHandle view, const KoSortField* fields, int16_t count);
// Shows only the items that the procedure keeps; with NULL, all. `user_data` is handed on to it.
KO_API KoError KO_CALL KoSetCriteriaFunc(KoHandle view, KoCriteriaFunc procedure, void* user_data);
// Tells the view of items that were added or deleted through other handles: see KO_SYNC_ADD.
KO_API KoError KO_CALL KoSyncRow(KoHandle view, const uint32_t* item_ids, uint16_t operations);

KO_END_CALLS

#endif  // KO_LIST_CALLS_H_
