// Attributes that every handle or every list answers, and those that several families of lists
// share. Each family has a header of its own for the rest.
//
// The top four bits of an attribute's id give the type of its value. A text is zero-terminated; ask
// KoGetAttrSize how large a buffer it needs. The comments write u16 and u32 for uint16_t and
// uint32_t.
#ifndef KO_ATTRIBUTES_H_
#define KO_ATTRIBUTES_H_

// Value types: an id ANDed with the mask.
#define KO_VALUE_TYPE_MASK 0xF0000000U
#define KO_VALUE_TEXT 0x10000000U
#define KO_VALUE_U16 0x20000000U
#define KO_VALUE_U32 0x40000000U

// Every handle. All are read-only.

// u32: one of the KO_OBJECT_ codes.
#define KO_ATTR_OBJECT_TYPE 0x4000003CU
// u32, in and out: put in an attribute's id, and get its KO_VALUE_ type.
#define KO_ATTR_VALUE_TYPE 0x4000003DU
// u32, in and out: put in an attribute's id, and get the size of its value in bytes.
#define KO_ATTR_VALUE_SIZE 0x4000003EU
// u32, in and out: put in an attribute's id, and get 0 when this session may not set it, else 1.
#define KO_ATTR_MAY_SET 0x40000046U
// u16: the code page of the handle's texts; 0 stands for the session's.
#define KO_ATTR_CODE_PAGE 0x20000029U

// Every list. All are read-only.

// u32: the id of the current item. KoMatch with it makes the item of that id current.
#define KO_ATTR_CURRENT_ITEM 0x1U
// u32: the code page of the session.
#define KO_ATTR_SESSION_CODE_PAGE 0x40000031U
// u32: a number that names the session, and that the process gives to no other.
#define KO_ATTR_SESSION_TOKEN 0x40000038U
// u32: the store file whose records the list walks; 0 when it walks none.
#define KO_ATTR_RECORD_CLASS 0x4000003BU
// u32, for KoMatch only: goes to the record of that id, provided that the list holds it.
#define KO_ATTR_RECORD_ID 0x4000003FU

// Lists of things that have names. The list's family says who may set them.

// text: the item's name; a person's reads "Last, First".
#define KO_ATTR_NAME 0x10000003U
// u16: the size of that text in bytes, with its terminator.
#define KO_ATTR_NAME_SIZE 0x20000002U
// UTF-16 text: the name. This and the next three are UTF-16 in every session.
#define KO_ATTR_UNICODE_NAME 0x10000046U
// UTF-16 text: the name, as "First Last".
#define KO_ATTR_UNICODE_DISPLAY_NAME 0x10000047U
// UTF-16 text: a second spelling of the name.
#define KO_ATTR_UNICODE_ALTERNATE_NAME 0x10000048U
// UTF-16 text: comments.
#define KO_ATTR_UNICODE_COMMENTS 0x10000049U

// u16, read-only, of a directory entry: bits that say what it is and where it lives.
#define KO_ATTR_ENTRY_STATUS 0x2000000AU
// text, read-only, of a directory entry: its name, as "First Last".
#define KO_ATTR_DISPLAY_NAME 0x10000026U

// Lists of folders and of bulletin boards. All are read-only.

// u16 each: how many messages the item holds, and how many of them the user has not read.
#define KO_ATTR_MESSAGE_COUNT 0x2000000BU
#define KO_ATTR_UNREAD_COUNT 0x2000000CU
// u32 each: the same, summed over the list.
#define KO_ATTR_TOTAL_MESSAGE_COUNT 0x40000020U
#define KO_ATTR_TOTAL_UNREAD_COUNT 0x40000021U
// u32: what this session may do there, as KO_MAY_ bits.
#define KO_ATTR_PERMITTED_CHANGES 0x4000003AU
#define KO_MAY_ADD 0x1U
#define KO_MAY_DELETE 0x2U
#define KO_MAY_RENAME 0x4U

// The flags of KoMatch. Without any, a text matches the items whose text begins with it, or, where
// the list looks names up in an index, the item of that name.

#define KO_MATCH_EXACT 0x1U         // the whole text must be equal
#define KO_MATCH_PREFIX 0x2U        // the item's text begins with the value; no number matches
#define KO_MATCH_FROM_CURRENT 0x4U  // a scan starts at the current item, not at the first
#define KO_MATCH_NEAREST 0x8U       // the first item that sorts at or after the value
#define KO_MATCH_AS_GIVEN 0x10U     // a directory leaves the blanks and commas of a name alone

#endif  // KO_ATTRIBUTES_H_
