// The object type codes: what KO_ATTR_OBJECT_TYPE answers and KoOpenFromID takes. A code is a name,
// not a set of bits: compare it whole.
#ifndef KO_OBJECT_TYPES_H_
#define KO_OBJECT_TYPES_H_

#define KO_OBJECT_WORK_LIST 0x1U               // a list that the library uses for itself
#define KO_OBJECT_DIRECTORY 0x2U               // the post office's directory
#define KO_OBJECT_MESSAGE 0x4U                 // a message, or the messages of a folder
#define KO_OBJECT_RECIPIENTS 0x10U             // a message's recipients
#define KO_OBJECT_ITEMS 0x20U                  // a message's items, by their titles
#define KO_OBJECT_BARE_LIST 0x40U              // a list without items
#define KO_OBJECT_FOLDERS 0x80U                // a list of folders
#define KO_OBJECT_FOLDER_SUMMARY 0x100U        // the inbox and the outbox
#define KO_OBJECT_BOARDS 0x200U                // one owner's bulletin boards
#define KO_OBJECT_PRIVATE_LISTS 0x400U         // a user's own mailing lists
#define KO_OBJECT_PUBLIC_LISTS 0x800U          // the post office's mailing lists
#define KO_OBJECT_MEMBERS 0x1000U              // the members of a list or a board
#define KO_OBJECT_BOARD_MESSAGE 0x2000U        // the messages of a bulletin board
#define KO_OBJECT_TYPED_FIELDS 0x4000U         // header fields of one type
#define KO_OBJECT_ENCLOSURES 0x8000U           // the messages enclosed in a message
#define KO_OBJECT_PROPERTIES 0x20000U          // the post office's properties
#define KO_OBJECT_RECEIPT 0x40004U             // a return receipt
#define KO_OBJECT_ARCHIVE 0x80004U             // the messages of an archive file
#define KO_OBJECT_PRIVATE_DIRECTORY 0x100000U  // a user's own address book
#define KO_OBJECT_OTHER 0x200000U              // items, images, and whatever has no code of its own
#define KO_OBJECT_LAN_SESSION 0x400000U        // a session on a shared post office
#define KO_OBJECT_MOBILE_SESSION 0x800000U     // a session on a mobile post office
#define KO_OBJECT_MEMORY_LIST 0x1000000U       // a list that lives in memory
#define KO_OBJECT_COUNTED_LIST 0x2000000U      // the same, with a use count for each item
#define KO_OBJECT_USER_LINKS 0x4000000U        // the users whom this user admits as delegates
#define KO_OBJECT_USER_BACK_LINKS 0x8000000U   // the users who admit this user
#define KO_OBJECT_COMBINED_BOARDS 0x10000000U  // the post office's and the user's boards, merged
#define KO_OBJECT_OFFERED_BOARDS 0x20000000U   // the boards that the user may add to those
#define KO_OBJECT_ENTRY_TEXT 0x40000000U       // the text lines of a directory entry
#define KO_OBJECT_RIGHTS_LINKS 0x80000000U     // the users who hold rights in the post office
#define KO_OBJECT_EXCHANGE_SETTINGS 0x80000010U  // settings for the exchange with post offices
#define KO_OBJECT_VIEW 0x80000020U               // a sorted and filtered view of another list

#endif  // KO_OBJECT_TYPES_H_
