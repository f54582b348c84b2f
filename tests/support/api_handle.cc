/*
 * Implements a handle that owns what an exported call has opened, and perhaps the parent it was
 * opened under. Reads measure a value before they fetch it where its length varies, and turn a
 * failure into an exception through one shared check. List reads walk from the first item and
 * apply one of the single reads to each.
 */
#include "support/api_handle.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace ko::test {
namespace {

std::string NameOfAttribute(uint32_t id) {
  // The longest result, "0xFFFFFFFF", takes ten characters and the terminator.
  char digits[11];
  std::snprintf(digits, sizeof digits, "0x%X", static_cast<unsigned>(id));
  return std::string("attribute ") + digits;
}

}  // namespace

void RequireOk(KoError code, std::string_view what) {
  if (code == KO_OK) return;
  throw std::runtime_error(std::string(what) + " failed with " + std::to_string(code));
}

// The members already have their defaults here, so the Close() inside the assignment finds a null
// handle and calls no closer.
ApiHandle::ApiHandle(ApiHandle&& other) noexcept { *this = std::move(other); }

ApiHandle& ApiHandle::operator=(ApiHandle&& other) noexcept {
  Close();
  handle_ = std::exchange(other.handle_, nullptr);
  closer_ = other.closer_;
  parent_ = std::move(other.parent_);
  return *this;
}

KoError ApiHandle::Close() {
  // The handle is cleared as it is passed on, so a second Close(), or the destructor after it,
  // answers KO_OK and closes nothing twice. The parent is released after the child.
  const KoError answer =
      handle_ != nullptr ? closer_(std::exchange(handle_, nullptr)) : KoError{KO_OK};
  parent_.reset();
  return answer;
}

void ApiHandle::Adopt(ApiHandle parent) {
  parent_ = std::make_unique<ApiHandle>(std::move(parent));
}

uint32_t ApiHandle::Number(uint32_t id) const {
  // The attribute must be a number of at most four bytes, since the call is not told how much room
  // there is.
  uint32_t number = 0;  // a narrower value fills its low half
  RequireOk(KoGetAttribute(handle_, id, &number), "reading " + NameOfAttribute(id));
  return number;
}

std::string ApiHandle::Binary(uint32_t id) const {
  uint32_t size = 0;
  RequireOk(KoGetAttrSize(handle_, id, &size), "measuring " + NameOfAttribute(id));
  if (size == 0) return {};
  std::vector<char> value(size);  // no larger, so that the sanitizer sees a write past the size
  RequireOk(KoGetAttribute(handle_, id, value.data()), "reading " + NameOfAttribute(id));
  return {value.begin(), value.end()};
}

std::string ApiHandle::Text(uint32_t id) const {
  std::string text = Binary(id);
  // The measured size counts the terminator: "Ann" comes as four bytes and leaves three. An empty
  // value has none to drop.
  if (!text.empty()) text.pop_back();
  return text;
}

std::u16string ApiHandle::Utf16(uint32_t id) const {
  const std::string bytes = Binary(id);
  std::u16string text(bytes.size() / 2, u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * 2);
  if (!text.empty()) text.pop_back();
  return text;
}

KoError ApiHandle::TryGet(uint32_t id) const {
  // The value is thrown away, so it is not measured first; 65536 bytes must be room enough for it.
  std::vector<char> ample(1 << 16);
  return KoGetAttribute(handle_, id, ample.data());
}

KoError ApiHandle::Set(uint32_t id, uint32_t number) const {
  return KoSetAttribute(handle_, id, &number);
}

KoError ApiHandle::Set(uint32_t id, const std::string& text) const {
  return KoSetAttribute(handle_, id, text.c_str());
}

KoError ApiHandle::Set(uint32_t id, const std::u16string& text) const {
  return KoSetAttribute(handle_, id, text.c_str());
}

std::vector<uint32_t> ApiHandle::Ids() const {
  return Collect([&] { return KoCurrent(handle_); });
}

std::vector<uint32_t> ApiHandle::Numbers(uint32_t id) const {
  return Collect([&] { return Number(id); });
}

std::vector<std::string> ApiHandle::Texts(uint32_t id) const {
  return Collect([&] { return Text(id); });
}

uint32_t ApiHandle::Find(const std::string& text, uint32_t id) const {
  return KoMatch(handle_, id, text.c_str(), KO_MATCH_EXACT);
}

uint32_t ApiHandle::GoTo(const std::string& text, uint32_t id) const {
  const uint32_t item = Find(text, id);
  // Item ids are never 0 in these lists, so 0 can stand for no match.
  if (item == 0) throw std::runtime_error("the list has no item \"" + text + "\"");
  return item;
}

uint32_t ApiHandle::GoTo(uint32_t item) const {
  if (KoMatch(handle_, KO_ATTR_CURRENT_ITEM, &item, KO_MATCH_EXACT) == item) return item;
  throw std::runtime_error("the list has no item " + std::to_string(item));
}

}  // namespace ko::test
