// The procedures that an application can install in a session. Each is called on the caller's
// own thread, inside the call that gave cause for it, and may itself call the library.
#ifndef KO_CALLBACKS_H_
#define KO_CALLBACKS_H_

#include <stdint.h>

#include "ko/calling_convention.h"

// The progress of long operations.

// What is being done.
#define KO_TASK_COPY_ITEM 0            // copying an item's data elsewhere: a step per 16 KiB
#define KO_TASK_MESSAGE 1              // deleting, filing or copying a message, or marking it read
#define KO_TASK_SUBMIT 2               // submitting a message
#define KO_TASK_ARCHIVE_ADD 3          // adding a message to an archive file
#define KO_TASK_ARCHIVE_TRANSFER 4     // filing a message into an archive, or submitting from one
#define KO_TASK_ADD_ITEM 5             // adding an item to a message
#define KO_TASK_REMOVE_ITEM 6          // removing an item from a message
#define KO_TASK_SUBMIT_MARKED 10       // submitting a message with bit 0 of header item 0x800001C
#define KO_TASK_REMOTE_COPY_SEARCH 11  // looking through another mailbox before a copy

// Every task is started once, makes any number of steps, and is finished once, also when it
// fails.
#define KO_TASK_STARTED 1
#define KO_TASK_STEPPED 2
#define KO_TASK_FINISHED 3

struct KoTaskProgress;
// The record is valid during the call only. The answer does not stop the task.
typedef uint16_t(KO_CALL* KoTaskCallback)(struct KoTaskProgress* progress);

// A 32-bit build has no gaps between the members.
#if UINTPTR_MAX == UINT32_MAX
#pragma pack(push, 2)
#endif
typedef struct KoTaskProgress {
  uint16_t operation;  // KO_TASK_COPY_ITEM and so on
  uint32_t remaining;  // in the operation's own unit; 0 where it has none
  uint16_t state;      // KO_TASK_STARTED and so on
  void* context;       // the handle on which the operation runs
  KoTaskCallback callback;
} KoTaskProgress;
#if UINTPTR_MAX == UINT32_MAX
#pragma pack(pop)
#endif

// Waiting for a file that another program has locked.

#define KO_LOCK_WAIT_BEGUN 1U    // the wait has lasted five seconds
#define KO_LOCK_WAIT_GOES_ON 2U  // five more; an answer other than 0 gives the wait up
#define KO_LOCK_WAIT_OVER 3U     // a wait that was reported has ended, with or without the lock
typedef uint32_t(KO_CALL* KoLockCallback)(uint32_t code);

// Trouble with a file that retries did not cure.

// `event` is the number that the line in the trouble log qvnft.lg stands for. The other two are
// 0.
typedef void(KO_CALL* KoSessionErrorProc)(uint32_t event, uint32_t reserved1, uint32_t reserved2);

#endif  // KO_CALLBACKS_H_
