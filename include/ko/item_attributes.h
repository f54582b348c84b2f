// The items of a message: its texts, files and images. The list of a message's items gives their
// titles, and KoItemOpen the content of the current one. An item can hold its content in several
// formats of one class. Items can be added, written and deleted only while the message is new.
#ifndef KO_ITEM_ATTRIBUTES_H_
#define KO_ITEM_ATTRIBUTES_H_

// The classes.

#define KO_CLASS_TEXT 1U
#define KO_CLASS_PAGE_IMAGE 2U
#define KO_CLASS_FILE 3U
#define KO_CLASS_FAX 4U
#define KO_CLASS_FORMAT_32 5U  // see KO_ATTR_HIDE_FORMAT_32

// The formats of KoItemOpen. The library stores all their bytes as they are given.

// A text. Writing one gives the item an empty layout if it has none.
#define KO_FORMAT_TEXT 2U
#define KO_FORMAT_TEXT_LAYOUT 1U
// Richer forms of the text. Writing one gives the item an empty text and layout if it has none.
#define KO_FORMAT_RICH_TEXT_1 0x10003U
#define KO_FORMAT_RICH_TEXT_2 0x10004U
#define KO_FORMAT_RICH_TEXT_3 0x10005U
// A text that is stored without the interleave.
#define KO_FORMAT_RAW_TEXT 0xFFFFFFFFU

// The bitmap of a page image, and the 182 bytes that describe it. Neither can be created.
#define KO_FORMAT_PAGE_IMAGE 4U
#define KO_FORMAT_PAGE_DESCRIPTOR 20U

// A file, and five further parts that an application can keep with it.
#define KO_FORMAT_FILE 8U
#define KO_FORMAT_FILE_PART_1 40U
#define KO_FORMAT_FILE_PART_2 24U
#define KO_FORMAT_FILE_PART_3 72U
#define KO_FORMAT_FILE_PART_4 136U
#define KO_FORMAT_FILE_PART_5 0x30005U

// Written as a PCX header with PCX or G3 rows, and always read as PCX. It has no KoItemSeek.
#define KO_FORMAT_FAX 16U
#define KO_FORMAT_32 32U

// What KoAdd copies of an item of another message. Any other mode copies every format, and unless
// it is 0 allows sharing: the bytes of the message that this one encloses are then not copied
// until the send. With a NULL name the copy takes the item's title; an empty one is a title too.

#define KO_COPY_ITEM_RICH 0x10010U  // of a text only the rich forms, with an empty text and layout
#define KO_COPY_ITEM_RICH_SHARED 0x10011U
#define KO_COPY_ITEM_PLAIN 0x10020U  // of a text all but the rich forms
#define KO_COPY_ITEM_PLAIN_SHARED 0x10021U
#define KO_COPY_ITEM_BEYOND_LIMIT 0x20U  // also when the message has its 20 items

// The attributes of the list of items. KO_ATTR_NAME and KO_ATTR_ITEM_TITLE are the current item's
// title, which is cut to 60 characters.

// u16, read-only: the KO_CLASS_ of the item. One without content has none.
#define KO_ATTR_ITEM_CLASS 0x20000007U
// u32, read-only: the stored bytes of all its formats together.
#define KO_ATTR_ITEM_SIZE 0x40000011U
// The value is a path, also for KoGetAttribute. Getting saves the item's text, image or file there,
// and setting loads that file as KO_FORMAT_FILE. The two are alike.
#define KO_ATTR_ITEM_FILE 0x8U
#define KO_ATTR_ITEM_FILE_2 0xAU
// The same, with a pointer to the path as the value. A null one does nothing.
#define KO_ATTR_ITEM_FILE_POINTER 0x3U
#define KO_ATTR_ITEM_FILE_POINTER_2 0x9U
// A path, only to be set: loads that file as KO_FORMAT_FAX.
#define KO_ATTR_ITEM_FAX_FILE 0x10U

// The attributes of an open item.

// u16: a number that is stored with the format, for the application's use.
#define KO_ATTR_FORMAT_PARAMETER 0x20000014U
// u32: the stored size of the format. Setting 0 empties it; other values do nothing.
#define KO_ATTR_CONTENT_SIZE 0x4000001FU

// The list of enclosed messages.

// u16, read-only: 1 when the message that encloses this one was sent with content of its own.
#define KO_ATTR_ENCLOSURE_KIND 0x80000U

#endif  // KO_ITEM_ATTRIBUTES_H_
