// The attributes of folder lists and of the folder summary.
//
// Both answer KO_ATTR_NAME, KO_ATTR_NAME_SIZE, KO_ATTR_MESSAGE_COUNT and KO_ATTR_UNREAD_COUNT. The
// summary's KO_ATTR_STORED_BYTES is the size of the current folder's messages.
//
// A folder list's KO_ATTR_FOLDER_ID is the id of the current folder's parent. The two
// KO_ATTR_TOTAL_ counts are of all messages in and beneath that parent, and 0 for the top folders.
// The list keeps three texts for the application, which an empty text removes:
// KO_ATTR_UNICODE_NAME, KO_ATTR_UNICODE_ALTERNATE_NAME and KO_ATTR_UNICODE_COMMENTS.
//
// Setting KO_ATTR_NAME renames a folder. That answers KO_ERR_DUPLICATE when the folder or a sibling
// has the name, and KO_ERR_NOT_PERMITTED for a system folder, a system folder's name, or through a
// list of the top folders.
#ifndef KO_FOLDER_ATTRIBUTES_H_
#define KO_FOLDER_ATTRIBUTES_H_

// u32: the id of the message that the user has marked in this folder or, when that is gone, of the
// nearest earlier one. It is 0 until it is set.
#define KO_ATTR_BOOKMARK 0x40000049U
// u16, 1 or 0, of a folder list: a mark for the application's use. A new folder has it.
#define KO_ATTR_FOLDER_MARK 0x20000020U

#endif  // KO_FOLDER_ATTRIBUTES_H_
