// From where the offset of KoItemSeek and KoFileSeek counts.
#pragma once

#define KO_SEEK_START 0U
#define KO_SEEK_CURRENT 1U
#define KO_SEEK_END 2U
