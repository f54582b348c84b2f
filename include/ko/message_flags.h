// The 16-bit flag word of a message in a folder.
#ifndef KO_MESSAGE_FLAGS_H_
#define KO_MESSAGE_FLAGS_H_

#define KO_MESSAGE_READ 0x1U
// A return receipt was requested and has not been sent yet.
#define KO_MESSAGE_RECEIPT_PENDING 0x2U
// Kept for applications; the library gives it no meaning.
#define KO_MESSAGE_APPLICATION_MARK 0x4U
// The message's priority was 1, or above 1, when it was delivered.
#define KO_MESSAGE_PRIORITY_1 0x8U
#define KO_MESSAGE_PRIORITY_ABOVE_1 0x10U
// Another entry of the same mailbox refers to the same stored message.
#define KO_MESSAGE_SHARED 0x20U
#define KO_MESSAGE_READ_BY_DELEGATE 0x40U
// The entry has been deleted, perhaps by another session.
#define KO_MESSAGE_DELETED 0x8000U

#endif  // KO_MESSAGE_FLAGS_H_
