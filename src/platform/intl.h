// Text in code pages: conversion, upper-casing and order. Index keys and password keys are made
// with these calls, so their results are part of the stored format.
//
// Sizes are in bytes, and a NUL is a character like any other. Every call that takes a code page
// answers 3075 for one that is not known.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes.h"
#include "platform/platform_status.h"

namespace ko {

class CodePage;

inline constexpr uint16_t kCodePageOemUs = 437;
inline constexpr uint16_t kCodePageOemLatin1 = 850;
inline constexpr uint16_t kCodePageUtf16 = 1200;  // little-endian
inline constexpr uint16_t kCodePageAnsiLatin1 = 1252;

// Flags of qvIntlStrCmp. Only the last one affects the order.
inline constexpr uint16_t kComparePostOfficeOption = 0x02;
inline constexpr uint16_t kCompareHashedText = 0x04;
inline constexpr uint16_t kCompareCutText = 0x30;  // either bit: the second text is only a prefix

// The order of qvIntlStrCmp in one code page and with one set of flags, for a caller that compares
// many texts: the code page is looked up once. It lives as long as the process.
class TextOrder {
 public:
  // As qvIntlStrCmp.
  int Compare(ByteView a, ByteView b) const;

 private:
  friend class IntlHandle;
  TextOrder(const CodePage& page, uint16_t flags) : page_(&page), flags_(flags) {}

  const CodePage* page_;
  uint16_t flags_;
};

// The handle of the text calls. Until it is started, and after it is stopped, they answer 3073.
class IntlHandle {
 public:
  void qvIntlInit() { started_ = true; }
  void qvIntlTerminate() { started_ = false; }

  // A character that the target lacks becomes '?'. Half a UTF-16 unit at the end is left out.
  PlatformResult<Bytes> qvIntlTranslateStr(uint16_t from, ByteView text, uint16_t to) const;

  // The same into a buffer. Answers the size written, or 3074 when the buffer is too small.
  PlatformResult<size_t> qvIntlTranslateStr(uint16_t from, ByteView text, uint16_t to,
                                            MutableByteView buffer) const;
  PlatformResult<size_t> qvIntlGetDestStrLength(uint16_t from, ByteView text, uint16_t to) const;

  // Answers -1, 0 or 1 as `a` sorts before, with or after `b`. Case is ignored, and the shorter
  // text counts as padded with NULs.
  PlatformResult<int> qvIntlStrCmp(uint16_t code_page, ByteView a, ByteView b,
                                   uint16_t flags = 0) const;
  PlatformResult<TextOrder> OrderIn(uint16_t code_page, uint16_t flags = 0) const;

  // Both upper-case in place, so that texts that compare equal become the same.
  PlatformStatus qvIntlNormalizeStr(uint16_t code_page, MutableByteView text) const;
  PlatformStatus qvIntlNormalizeHashStr(uint16_t code_page, MutableByteView text) const {
    return qvIntlNormalizeStr(code_page, text);
  }

  // The size of the longest prefix of at most `limit` bytes that ends on a whole character.
  PlatformResult<size_t> qvIntlSplitStr(uint16_t code_page, ByteView text, size_t limit) const;

  // The byte, or for UTF-16 the unit, that sorts last.
  PlatformResult<uint16_t> qvIntlHighestChar(uint16_t code_page) const;

 private:
  PlatformResult<const CodePage*> Find(uint16_t code_page) const;

  bool started_ = false;
};

}  // namespace ko
