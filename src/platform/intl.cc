/*
 * Runs the text calls by finding a CodePage and leaving the character work to it. Each call of
 * IntlHandle reaches its page through Find, directly or by way of another call, so a handle that
 * is not started fails before any text is touched. The calls that fill a buffer or measure a
 * length are built on the translation that returns Bytes.
 */
#include "platform/intl.h"

#include <algorithm>

#include "platform/code_page.h"

namespace ko {

PlatformResult<const CodePage*> IntlHandle::Find(uint16_t code_page) const {
  if (!started_) return PlatformStatus::kNoTextLibrary;
  const CodePage* found = FindCodePage(code_page);
  if (found == nullptr) return PlatformStatus::kUnknownCodePage;
  return found;
}

PlatformResult<Bytes> IntlHandle::qvIntlTranslateStr(uint16_t from, ByteView text,
                                                     uint16_t to) const {
  KO_ASSIGN_OR_RETURN(const CodePage* source, Find(from));
  KO_ASSIGN_OR_RETURN(const CodePage* target, Find(to));
  // Within one code page the bytes are copied as they are, with no decoding, so no character can
  // turn into '?'.
  if (source == target) return ToBytes(text);
  return target->Encode(source->Decode(text));
}

PlatformResult<size_t> IntlHandle::qvIntlTranslateStr(uint16_t from, ByteView text, uint16_t to,
                                                      MutableByteView buffer) const {
  KO_ASSIGN_OR_RETURN(const Bytes translated, qvIntlTranslateStr(from, text, to));
  // The translation is complete before its size is checked, so a buffer that is too small is left
  // untouched.
  if (translated.size() > buffer.size()) return PlatformStatus::kBadText;
  return CopyBytes(translated, buffer);
}

PlatformResult<size_t> IntlHandle::qvIntlGetDestStrLength(uint16_t from, ByteView text,
                                                          uint16_t to) const {
  // Does the whole conversion just to measure it, so asking first and translating afterwards does
  // the work twice.
  KO_ASSIGN_OR_RETURN(const Bytes translated, qvIntlTranslateStr(from, text, to));
  return translated.size();
}

int TextOrder::Compare(ByteView a, ByteView b) const {
  // Only `a` is cut, so the order of the arguments matters. With the flag, "SMITH" against "SMI"
  // compares "SMI" with "SMI" and answers 0, while "SMI" against "SMITH" still sorts before.
  if ((flags_ & kCompareCutText) != 0) a = a.first(std::min(a.size(), b.size()));
  return page_->Compare(a, b);
}

PlatformResult<int> IntlHandle::qvIntlStrCmp(uint16_t code_page, ByteView a, ByteView b,
                                             uint16_t flags) const {
  KO_ASSIGN_OR_RETURN(const TextOrder order, OrderIn(code_page, flags));
  return order.Compare(a, b);
}

PlatformResult<TextOrder> IntlHandle::OrderIn(uint16_t code_page, uint16_t flags) const {
  KO_ASSIGN_OR_RETURN(const CodePage* page, Find(code_page));
  // The order keeps the page itself and not the handle, so its Compare no longer asks whether the
  // handle is started.
  return TextOrder(*page, flags);
}

PlatformStatus IntlHandle::qvIntlNormalizeStr(uint16_t code_page, MutableByteView text) const {
  KO_ASSIGN_OR_RETURN(const CodePage* page, Find(code_page));
  page->Normalize(text);
  return PlatformStatus::kOk;
}

PlatformResult<size_t> IntlHandle::qvIntlSplitStr(uint16_t code_page, ByteView text,
                                                  size_t limit) const {
  KO_ASSIGN_OR_RETURN(const CodePage* page, Find(code_page));
  // The limit is clipped to the text first, since first() must not be asked for more bytes than
  // there are.
  return page->WholeCharacters(text.first(std::min(text.size(), limit)));
}

PlatformResult<uint16_t> IntlHandle::qvIntlHighestChar(uint16_t code_page) const {
  KO_ASSIGN_OR_RETURN(const CodePage* page, Find(code_page));
  return page->HighestCharacter();
}

}  // namespace ko
