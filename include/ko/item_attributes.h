// The formats of a message's items, and the attributes of their list and of an open item.
#pragma once

// The classes of item.
#define KO_CLASS_TEXT 1U
#define KO_CLASS_FILE 3U

// The formats of KoItemOpen. Each belongs to one class.
#define KO_FORMAT_TEXT 2U
#define KO_FORMAT_FILE 8U

// A list of items. KO_ATTR_NAME is an item's title.

// u16, read-only: one of the KO_CLASS_ numbers.
#define KO_ATTR_ITEM_CLASS 0x20000007U
// u32, read-only: its size in bytes.
#define KO_ATTR_ITEM_SIZE 0x40000011U
