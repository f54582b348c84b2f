// What the calls on an extended view take. A view shows the items of another list as rows, which a
// function of the caller's filters and which are sorted by attributes.
#ifndef KO_VIEW_H_
#define KO_VIEW_H_

#include <stdint.h>

// The answers of a criteria function. Any other answer leaves the item out and goes on.
#define KO_ROW_KEEP 1U
#define KO_ROW_STOP 2U  // leave the item out and look at no more; the call answers KO_ERR_STOPPED

// The operations of KoSyncRow. With both of the first two, the rows are only added.
#define KO_SYNC_ADD 0x1U
#define KO_SYNC_DROP 0x2U
#define KO_SYNC_NO_REFRESH 0x4U  // do not look for other processes' changes first

// Only the low byte of a direction counts: above 0 it ascends, otherwise it descends.
#define KO_SORT_ASCENDING 1
#define KO_SORT_DESCENDING (-1)

// A 32-bit build has no gap after the direction.
#if UINTPTR_MAX == UINT32_MAX
#pragma pack(push, 2)
#endif
typedef struct KoSortField {
  uint32_t id;  // of the attribute
  int16_t direction;
} KoSortField;
#if UINTPTR_MAX == UINT32_MAX
#pragma pack(pop)
#endif

#endif  // KO_VIEW_H_
