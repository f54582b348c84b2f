// The lists of a message's sender and recipients, and of the locations of one of them.
//
// The locations of someone at another post office are the route to him, his own post office first.
#ifndef KO_RECIPIENTS_H_
#define KO_RECIPIENTS_H_

// The kinds of entry: what KoAdd takes and KO_ATTR_ENTRY_TYPE gives.

#define KO_RECIPIENT_SENDER 0x2U
#define KO_RECIPIENT_TO 0x8U
#define KO_RECIPIENT_CC 0x800U
// Seen only by the sender, by the recipient himself, and by the post offices on his route.
#define KO_RECIPIENT_BLIND 0x20000U
// Recipients who have been dealt with. They are named, and get no copy.
#define KO_RECIPIENT_TO_MARKED 0x10U
#define KO_RECIPIENT_CC_MARKED 0x1000U
#define KO_RECIPIENT_BLIND_MARKED 0x40000U
#define KO_RECIPIENT_TO_LIST 0x400U    // a public mailing list
#define KO_RECIPIENT_CC_LIST 0x2000U   // the same for a carbon copy
#define KO_RECIPIENT_FOLDER 0x100U     // a folder of the sender's own
#define KO_RECIPIENT_BOARD 0x200U      // a bulletin board
#define KO_RECIPIENT_MENTION 0x10000U  // a name that is no recipient's, and gets no copy
// Only to be set: no list shows the entry any more.
#define KO_RECIPIENT_HIDDEN 0x800001EU

// Masks for KoOpenRecips: kinds ORed together.

#define KO_RECIPIENTS_TO 0x418U
#define KO_RECIPIENTS_CC 0x3800U
#define KO_RECIPIENTS_ALL 0x63C18U  // To, Cc and blind
#define KO_RECIPIENTS_WITH_MENTIONS 0x73C18U
#define KO_RECIPIENTS_PLACES 0x300U  // folders and boards

// An entry also has KO_ATTR_NAME, KO_ATTR_LOCATION (its first) and KO_ATTR_NAME_COMMENT, and gives
// the items of its message's header.

// u32: the entry's kind. A change between To, Cc and blind is for a message being composed. A
// change to the marked form of its kind, or to hidden, is for a stored message and shows to all who
// hold it.
#define KO_ATTR_ENTRY_TYPE 0x40000006U
// text: "Name (comment) at location".
#define KO_ATTR_DISPLAY_TEXT 0x10000007U
// text: the entry's last location.
#define KO_ATTR_LAST_LOCATION 0x10000022U
// u16: the stored sizes of the first location and of the comment.
#define KO_ATTR_LOCATION_SIZE 0x20000003U
#define KO_ATTR_NAME_COMMENT_SIZE 0x20000004U
// u16: a marked name that is routed through a post office starts as pending. Setting the first to
// 0, or the second to 1, makes it done for all who hold the stored message. There is no way back.
#define KO_ATTR_RECIPIENT_PENDING 0x8000034U
#define KO_ATTR_RECIPIENT_DONE 0x8000036U

#endif  // KO_RECIPIENTS_H_
