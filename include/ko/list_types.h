// What KoOpen opens, and what KoType answers. All need a login, unless they say otherwise. A type
// that is opened "under" a parent reads the item on which the parent stands at that moment.
#ifndef KO_LIST_TYPES_H_
#define KO_LIST_TYPES_H_

// The directory.

// Its users and post offices. No login.
#define KO_TYPE_DIRECTORY 128U
// Its entries of every kind, or those that a filter admits. No login.
#define KO_TYPE_FILTERED_DIRECTORY 155U
// The user's own address book, whole or filtered.
#define KO_TYPE_PRIVATE_DIRECTORY 152U
#define KO_TYPE_FILTERED_PRIVATE_DIRECTORY 156U
// Under a directory: the text lines of its entry. No login.
#define KO_TYPE_ENTRY_TEXT 158U

// Mailing lists and bulletin boards.

#define KO_TYPE_PRIVATE_LISTS 136U
#define KO_TYPE_PUBLIC_LISTS 137U
#define KO_TYPE_BOARDS 132U
// The post office's boards and the user's together, and those that the user may add to them.
#define KO_TYPE_COMBINED_BOARDS 153U
#define KO_TYPE_OFFERED_BOARDS 154U
// Under a mailing list or a board: its members. And under a board: those to whom it is offered.
#define KO_TYPE_MEMBERS 138U
#define KO_TYPE_OFFERS 157U

// Folders.

// The inbox, on which it opens, and the outbox.
#define KO_TYPE_FOLDER_SUMMARY 130U
// Only from KoType: a summary that does not stand on the inbox.
#define KO_TYPE_FOLDER_SUMMARY_OTHER 146U
// The user's own folders; under a list of folders, those in its folder. The two are the same.
#define KO_TYPE_FOLDERS 131U
#define KO_TYPE_SUBFOLDERS 148U
// The folders at the top of the mailbox; under a list of folders, those in its folder.
#define KO_TYPE_TOP_FOLDERS 147U

// Messages.

// Under a list of folders or boards: the messages there. Without a parent: a new, empty message.
// Under a message: a new one in its conversation, with copies of its items.
#define KO_TYPE_MESSAGES 133U
// Under a list of folders: the messages of the views folder that have its folder as their origin.
#define KO_TYPE_VIEW_MESSAGES 159U
// The messages of an archive file, which is created if need be. The parent is the file's path.
#define KO_TYPE_ARCHIVE 144U
// Under a message: a new message that encloses it.
#define KO_TYPE_FORWARD 139U
// Under a message: a new reply to its sender, with copies of its items. Without a parent it is
// empty: see KO_REPLY_TO_SENDER.
#define KO_TYPE_REPLY 140U
// Under a message: a new, empty message that has it, or its own original, as its original.
#define KO_TYPE_DERIVED_MESSAGE 149U

// The parts of a message. Each is opened under it, or under a list of enclosures; all but the first
// also under another of its parts.

#define KO_TYPE_RECIPIENTS 129U  // with its folders and boards, until it has been stored
#define KO_TYPE_SENDER 142U
#define KO_TYPE_MENTIONS 145U
#define KO_TYPE_ITEMS 134U
#define KO_TYPE_ENCLOSURES 141U
// Under a list of recipients: the locations of its entry. KoType answers 0 for it.
#define KO_TYPE_LOCATIONS 160U

// Rights and settings.

// The users whom this user admits as delegates, and those who admit this user.
#define KO_TYPE_USER_LINKS 150U
#define KO_TYPE_USER_BACK_LINKS 151U
// The users who hold rights in the post office.
#define KO_TYPE_RIGHTS_LINKS 161U
// The settings for the exchange with other post offices.
#define KO_TYPE_EXCHANGE_SETTINGS 162U
// No list: a handle with the KO_PROPERTY_ attributes. No login.
#define KO_TYPE_PROPERTIES 143U

// A list without items.
#define KO_TYPE_BARE_LIST 135U

#endif  // KO_LIST_TYPES_H_
