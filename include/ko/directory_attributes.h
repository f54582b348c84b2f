// The directory and its entries: users, aliases, post offices, bulletin boards and mailing lists.
// Anyone may read it, even without a login. A change that lacks its right answers
// KO_ERR_NOT_PERMITTED; in a private directory only passwords and lockouts take one.
#ifndef KO_DIRECTORY_ATTRIBUTES_H_
#define KO_DIRECTORY_ATTRIBUTES_H_

// The kinds of entry.

#define KO_KIND_USER 1U  // an alias too
#define KO_KIND_POST_OFFICE 2U
#define KO_KIND_BOARD 3U
#define KO_KIND_LIST 4U
#define KO_KIND_DOMAIN 5U  // the library only stores this kind and the next
#define KO_KIND_GATEWAY 6U

// The words of KoOpenFiltered, which end with a 0. Each is optional, and they come in this order.

#define KO_FILTER_NARROW_ORDER 1005U  // walk in the order of the 8-bit names, not the UTF-16 ones
#define KO_FILTER_AT_PARENT 1003U     // only those at the post office on which the parent stands
// Then either one of these two...
#define KO_FILTER_ALL 1000U
#define KO_FILTER_UNROUTED 1002U  // those with only an address text to reach them, in its order
// ...or these, followed by KO_KIND_ numbers.
#define KO_FILTER_EXCEPT 1001U       // all but those kinds
#define KO_FILTER_NO_LOCATION 1004U  // only those without a location

// What a directory makes when it is asked to create an item without a source.

#define KO_CREATE_USER 1U            // KO_RIGHT_ENTRIES: a user with the letter R
#define KO_CREATE_POST_OFFICE 2U     // KO_RIGHT_ENTRIES: a post office that is reached directly
#define KO_CREATE_BOARD 3U           // KO_RIGHT_BOARDS: a board that every user sees
#define KO_CREATE_LIST 4U            // KO_RIGHT_LISTS: a mailing list
#define KO_CREATE_UNLISTED_BOARD 7U  // the post office's login: a board for its members alone
#define KO_CREATE_OFFERED_BOARD 8U   // KO_RIGHT_BOARDS: a board that users may add to their own
#define KO_CREATE_UPDATES_BOARD 9U   // the post office's login: the board of directory updates

// Names and comments. An entry also has KO_ATTR_NAME, its size, KO_ATTR_DISPLAY_NAME, and the four
// UTF-16 texts, which fail until they have been set. Setting them takes KO_RIGHT_ENTRIES,
// KO_RIGHT_LISTS or KO_RIGHT_BOARDS, as the kind is; the own post office's entry takes the post
// office's login. A name has at most 126 bytes, the '#' before that of a board or a public list
// included.

// text: comments, of at most 126 bytes.
#define KO_ATTR_COMMENTS 0x10000004U
// u16, read-only: their stored size in bytes; 0 when there are none.
#define KO_ATTR_COMMENTS_SIZE 0x20000001U
// KO_ATTR_DISPLAY_TEXT reads "Alias, An (User, A) at Post Office", as far as those apply.

// What an entry is. All are read-only.

// u32: one of the KO_KIND_ numbers.
#define KO_ATTR_ENTRY_KIND 0x40000041U
// u16: L for a user, R for one who is not counted among the active users, A for an alias, P for a
// post office, B for a board, M for a list, D, G or O for the rest. An entry at another post office
// has it in lower case. KoDirCreate takes L, R, A and P in either case.
#define KO_ATTR_KIND_LETTER 0x20000013U
// u16, in and out: put in KO_ENTRY_ bits, and get KO_ATTR_ENTRY_STATUS for those tests alone.
#define KO_ATTR_SELECTED_ENTRY_STATUS 0x2000001AU

// The bits of KO_ATTR_ENTRY_STATUS, which makes all the tests.
#define KO_ENTRY_IS_NOT_LOCAL_USER 0x1U  // the tests for a post office and an alias set it too
#define KO_ENTRY_IS_POST_OFFICE 0x2U
#define KO_ENTRY_HAS_ADDRESS_TEXT 0x4U
#define KO_ENTRY_IS_ELSEWHERE 0x8U          // its location is another post office
#define KO_ENTRY_IS_UNCOUNTED 0x20U         // it is left out of the count of active users
#define KO_ENTRY_HAS_ADDRESS_LINK 0x40U     // it is an alias
#define KO_ENTRY_HAS_PROPERTY_FLAGS 0x100U  // it has flags of its own, and they are not 0
#define KO_ENTRY_IS_UNUSABLE 0x2000U        // it is deleted, or fails the last test
#define KO_ENTRY_IS_FOREIGN_USER 0x4000U    // a user who is not located at the own post office
// Only a test, to be made with the one before: an entry without a mailbox is unusable.
#define KO_ENTRY_TEST_MAILBOX 0x8000U

// How a user or a post office is reached. Setting these takes KO_RIGHT_ENTRIES. Setting the
// address, the full address or the location's name is KoDirChangeAddress, with the mailbox kept.

// text: the name of an alias's user, else the address text, else the name of the location.
#define KO_ATTR_ADDRESS 0x10000005U
// text: the name of an alias's user, else the location's name and the address text. When there are
// both, the name stands in double quotes.
#define KO_ATTR_FULL_ADDRESS 0x1000004AU
// u16 each, read-only: the sizes of those two with their terminators; 0 when there is no address.
#define KO_ATTR_ADDRESS_SIZE 0x20000015U
#define KO_ATTR_FULL_ADDRESS_SIZE 0x2000002BU
// text: the name of the post office at which the entry is located, or empty.
#define KO_ATTR_LOCATION_NAME 0x1000002AU
// text: the rest of the address, beyond that post office.
#define KO_ATTR_ADDRESS_TEXT 0x10000006U
// u16, read-only: its stored size in bytes; 0 when there is none.
#define KO_ATTR_ADDRESS_TEXT_SIZE 0x20000009U
// text: the type of a private entry's address. With "SMTP", its name is its address.
#define KO_ATTR_ADDRESS_TYPE 0x1000004CU
// text, read-only: "Name at Post Office", and " (User)" after it for an alias.
#define KO_ATTR_ROUTING_TEXT 0x1000004BU
// u32, read-only: the length of that text, without its terminator.
#define KO_ATTR_ROUTING_TEXT_LENGTH 0x40000039U
// u32, read-only: the entry of its location; 0 for the own post office or for none.
#define KO_ATTR_OWNING_POST_OFFICE 0x8000U
// u32, read-only: the entry of an alias's user, else that of a location elsewhere, else 0.
#define KO_ATTR_NEXT_HOP 0x40000024U
// u32, read-only: the user at the end of an alias's chain; 0 for any other entry.
#define KO_ATTR_ALIAS_TARGET 0x40000025U
// u16, only to be set: not 0 leaves a user out of the count of active users.
#define KO_ATTR_UNCOUNTED 0x2000004CU
// An administrator's setting either of these succeeds and does nothing.
#define KO_ATTR_ENTRY_UNUSED_1 0x10000023U
#define KO_ATTR_ENTRY_UNUSED_2 0x10000024U

// The mailbox of a local user or post office. KO_ATTR_MAILBOX gives its number, or 0. With
// KO_RIGHT_PASSWORDS, KO_ATTR_PASSWORD sets its password without the old one.

// u16, of a user: 1 when failed logins have locked it. KO_RIGHT_PASSWORDS may set it to 0.
#define KO_ATTR_LOCKED_OUT 0x2000003CU
// u32 each, read-only: the packed date and the packed time of the last login, or 0.
#define KO_ATTR_ENTRY_LOGIN_DATE 0x40000001U
#define KO_ATTR_ENTRY_LOGIN_TIME 0x40000002U
// u32, read-only: the KO_LOGIN_MARK_ bits.
#define KO_ATTR_LOGIN_MARKS 0x40000069U
#define KO_LOGIN_MARK_SESSION 0x1U  // a session has logged in and not out
#define KO_LOGIN_MARK_SECOND 0x2U   // the same for a login of the second kind
#define KO_LOGIN_MARK_STALE 0x4U    // although nobody has the mailbox open

// A bulletin board, in a list of boards. It also has the names and comments above, the location's
// name, KO_ATTR_MAILBOX, KO_ATTR_MESSAGE_COUNT and KO_ATTR_UNREAD_COUNT. KO_ATTR_CURRENT_ITEM is
// the id of its entry. The directory answers most of these for a board too.

// u16, read-only: how many members it has.
#define KO_ATTR_MEMBER_COUNT 0x20000012U
// u16, read-only: 1 when it is among the boards that the user sees.
#define KO_ATTR_BOARD_IN_VIEW 0x20000023U
// u16, read-only: 1 when it is listed for the user personally, so that KoDestroy only unlists it.
#define KO_ATTR_BOARD_LISTED_FOR_USER 0x20000028U
// u16 each, 1 or 0, set with KO_RIGHT_PROPERTY_FLAGS: a mark that the library only stores, and the
// bit 0x800 of the board's property flags.
#define KO_ATTR_BOARD_MARK 0x20000047U
#define KO_ATTR_BOARD_PROPERTY 0x20000049U

// A mailing list, in a list of them. It also has the names and comments above and
// KO_ATTR_MEMBER_COUNT. A public one takes KO_RIGHT_LISTS to change, and tells its location's name.

// u16, 1 or 0, of a public list, set with KO_RIGHT_PROPERTY_FLAGS: the bit 0x400 of its property
// flags.
#define KO_ATTR_LIST_PROPERTY 0x20000048U

// A list of members answers the attributes of its current member's entry, and KO_ATTR_CURRENT_ITEM
// is that entry's id. KoAdd takes a directory, another list of members or a list of recipients. The
// members of a public list take KO_RIGHT_LISTS, and the offers of a board KO_RIGHT_BOARDS. For the
// members of a board, KoAdd's position is one of these two.

// The user adds himself to a board that is offered to him, and may leave it again.
#define KO_MEMBER_JOINS 0U
// With KO_RIGHT_PROPERTY_FLAGS. The member cannot leave by himself.
#define KO_MEMBER_ASSIGNED 0x2000004BU

// The text lines of an entry. KoCreate adds its name as a line. Changing those of a public entry
// takes KO_RIGHT_ENTRIES. KO_ATTR_FULL_ADDRESS and its size mean the same here as these two.

// text: the current line.
#define KO_ATTR_TEXT_LINE KO_ATTR_ADDRESS
// u16, read-only: its size in bytes.
#define KO_ATTR_TEXT_LINE_SIZE KO_ATTR_ADDRESS_SIZE

#endif  // KO_DIRECTORY_ATTRIBUTES_H_
