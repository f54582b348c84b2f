// The attributes of messages, and of the lists of their recipients and items. The ids that carry no
// value type name items of the message's header; KO_ATTR_VALUE_TYPE tells their types.
#ifndef KO_MESSAGE_ATTRIBUTES_H_
#define KO_MESSAGE_ATTRIBUTES_H_

// text: the sender's name.
#define KO_ATTR_SENDER 0x10000002U
// text: where a sender or recipient is. Of a session, the name of its post office.
#define KO_ATTR_LOCATION 0x8000U
// text: the comment beside a sender's or recipient's name.
#define KO_ATTR_NAME_COMMENT 0x100000U
// text: on whose behalf the message is sent.
#define KO_ATTR_ON_BEHALF_OF 0x8000024U
// text: the subject, of at most 60 characters. It is never converted.
#define KO_ATTR_SUBJECT 0x10000020U
// u16: the code page that the subject is in.
#define KO_ATTR_SUBJECT_CODE_PAGE 0x8000020U
// u16: the code page of the header's other texts.
#define KO_ATTR_HEADER_CODE_PAGE 0x8000031U
// text: the title of an item.
#define KO_ATTR_ITEM_TITLE 0x10000080U

// More items of the header. A number or a flag that is absent reads 0.

// u32 each: the packed date and the packed time of the message.
#define KO_ATTR_DATE 0x40000003U
#define KO_ATTR_TIME 0x40000004U
// u16 each, read-only: the stored sizes of the sender's name and of the subject.
#define KO_ATTR_SENDER_SIZE 0x20000005U
#define KO_ATTR_SUBJECT_SIZE 0x20000006U
// text, read-only: the name that the library gave the sender, until a caller gives another.
#define KO_ATTR_AUTHOR 0x800001FU
// text, read-only: the first name of the kind KO_RECIPIENT_MENTION.
#define KO_ATTR_MENTION 0x10000U
// u16: not 0 asks for a return receipt.
#define KO_ATTR_RECEIPT_REQUESTED 0x20004000U
// u16, of which a signed byte is kept: the priority. Delivery marks 1, and all above 1.
#define KO_ATTR_PRIORITY 0x20400000U
// u16: a word of flags.
#define KO_ATTR_HEADER_FLAGS 0x800001CU
#define KO_HEADER_UNSENT 0x1U  // the message was stored without being sent
// Two u32, read-only: the unique ids of the message's first post office and of the message. The
// first alone is KO_ATTR_POST_OFFICE_UNIQUE_ID.
#define KO_ATTR_MESSAGE_ID 0x8000022U
// u32, read-only: the unique id of the stored message.
#define KO_ATTR_STORED_UNIQUE_ID 0x4000002EU
// 4 to 126 bytes, set by KoSetBinaryAttr: a u32 format, then the id that a conversation shares.
#define KO_ATTR_CONVERSATION_ID 0x8000023U

// These are the application's to use. The library only stores them.

// text each: of at most 80 and 60 characters.
#define KO_ATTR_HEADER_TEXT_1 0x8000027U
#define KO_ATTR_HEADER_TEXT_2 0x8000029U
// u32 each.
#define KO_ATTR_HEADER_NUMBER_1 0x8000026U
#define KO_ATTR_HEADER_NUMBER_2 0x800002AU
#define KO_ATTR_HEADER_NUMBER_3 0x800002CU
#define KO_ATTR_HEADER_NUMBER_4 0x800002DU
#define KO_ATTR_HEADER_NUMBER_5 0x800002EU
#define KO_ATTR_HEADER_NUMBER_6 0x800002FU
// u16 each, 1 or 0. The first cannot be set.
#define KO_ATTR_HEADER_FLAG_1 0x20200000U
#define KO_ATTR_HEADER_FLAG_2 0x800002BU
#define KO_ATTR_HEADER_FLAG_3 0x8000035U

// Of an item: (u16) the code page of its text, and a u32 and a text that the library only stores.
// Reading one that the item lacks answers KO_ERR_FAILED, and gives 0, 0xFFFFFFFF or an empty text.
#define KO_ATTR_ITEM_CODE_PAGE 0x8000021U
#define KO_ATTR_ITEM_NUMBER 0x8000025U
#define KO_ATTR_ITEM_TEXT 0x8000030U

// A message as a whole. These are read-only unless they say otherwise.

// text: "To: " and the first such recipient, else "cc: " and the first such, else empty.
#define KO_ATTR_RECIPIENT_SUMMARY 0x10000021U
// u16: the size of that text in bytes, with its terminator.
#define KO_ATTR_RECIPIENT_SUMMARY_SIZE 0x20000017U
// text: five places with 't', 'g', 'f' and 'x' for text items, page images, files and faxes, or
// blanks; then '?' for other items. A directory update in a mobile post office reads "u   ".
#define KO_ATTR_ITEM_KINDS 0x10000008U
// u16 each: how many items it has, and how many formats they hold together.
#define KO_ATTR_ITEM_COUNT 0x2000000EU
#define KO_ATTR_ITEM_FORMAT_COUNT 0x2000000FU
// u32: the length of its stored text in bytes; 0 before its first submission.
#define KO_ATTR_TEXT_LENGTH 0x40000010U
// u32: a number made from its sender, subject and date, which all its copies share.
#define KO_ATTR_MESSAGE_KEY 0x40000022U
// u16, only to be set: the number of recipients. Each submission counts them anew.
#define KO_ATTR_RECIPIENT_COUNT 0x20000011U
// Only to be set, with a message's handle in place of a buffer: encloses that message in this new
// one. Success is answered with KO_ORIGINAL_ENCLOSED.
#define KO_ATTR_ORIGINAL_MESSAGE 0x40000037U
#define KO_ORIGINAL_ENCLOSED 1
// Setting this, or KO_ATTR_ENTRY_TYPE, succeeds and does nothing.
#define KO_ATTR_MESSAGE_UNUSED 0x40000036U

// A message in a folder or on a board. These are read-only unless they say otherwise.

// u16: the KO_MESSAGE_ bits; on a board or in an archive, 1 for read and else 0. Setting 0 marks
// the message unread, and any other value read, which sends a receipt that is pending.
#define KO_ATTR_MESSAGE_FLAGS 0x2000000DU
// u16: 1 when a delegate has read it. A delegate may set it as he would the flags.
#define KO_ATTR_READ_BY_DELEGATE 0x20000022U
// u32, settable: the KO_EXTRA_ bits. A new message hands them to its entries in the sender's own
// folders.
#define KO_ATTR_EXTRA_FLAGS 0x40000048U
#define KO_EXTRA_ALL 0xFU
#define KO_EXTRA_TO_BE_DELIVERED 0x4U  // set by KoStoreToOutbox; the others are the application's
// u32: the KO_OBJECT_ code of the list that it was opened under, or last stored through.
#define KO_ATTR_CONTAINER_KIND 0x5U
// u32: the item on which that list stood.
#define KO_ATTR_CONTAINER_ITEM 0x40000047U
// u32: the id of its folder.
#define KO_ATTR_FOLDER_ID 0x40000030U
// u32: the folder that KO_STORE_AS_VIEW noted, or 0.
#define KO_ATTR_ORIGIN_FOLDER 0x40000042U
// u32: the directory entry of the user or the board whose mailbox it is in.
#define KO_ATTR_MAILBOX_OWNER 0x4000002CU
// u32 each: the number and the unique id of the stored message, as its entry has them.
#define KO_ATTR_MESSAGE_NUMBER 0x40000007U
#define KO_ATTR_ENTRY_UNIQUE_ID 0x40000005U
// u32: bits for the forms in which its text is stored. The library writes and reads form 1.
#define KO_ATTR_TEXT_KIND 0x4000002DU
// u32 each: the packed date and the packed time at which it was stored in this post office.
#define KO_ATTR_STORED_DATE 0x4000006BU
#define KO_ATTR_STORED_TIME 0x4000006CU

// Submitting. Setting KO_ATTR_MESSAGE_LOG_ENABLED of a message to 0 leaves out the sender's copy.

// u32, settable: the folder for the sender's copy; at first the message log.
#define KO_ATTR_SENDER_COPY_FOLDER 0x40000045U
// u32: the id of the entry that a submission last made in a folder of the sender's.
#define KO_ATTR_FILED_COPY 0x40000040U

// The options of KoStoreMessageInFolder.

#define KO_STORE_AS_VIEW 0x1U  // into the views folder, with the given folder as its origin
#define KO_STORE_UNREAD 0x2U   // the entry is not marked read
#define KO_STORE_AS_SENT 0x4U  // KO_HEADER_UNSENT is not set

#endif  // KO_MESSAGE_ATTRIBUTES_H_
