// From where the offset of KoItemSeek and KoFileSeek counts.
#ifndef KO_SEEK_ORIGIN_H_
#define KO_SEEK_ORIGIN_H_

#define KO_SEEK_START 0U
#define KO_SEEK_CURRENT 1U
#define KO_SEEK_END 2U

#endif  // KO_SEEK_ORIGIN_H_
