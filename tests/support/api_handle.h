// A handle of the exported calls that closes itself, with typed access to its attributes.
//
// What answers a value throws when the call fails, which ends the test. To see a failure, use what
// answers a KoError, or make the call directly: the handle converts to a KoHandle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ko/ko.h"

namespace ko::test {

// Throws unless the code is KO_OK.
void RequireOk(KoError code, std::string_view what = "a step of the set-up");

class ApiHandle {
 public:
  using Closer = decltype(&KoClose);

  ApiHandle() = default;
  // Takes over what a call has answered, which may be null: `ApiHandle(KoOpenRecips(...))`.
  explicit ApiHandle(KoHandle handle, Closer closer = KoClose) : handle_(handle), closer_(closer) {}
  ApiHandle(ApiHandle&& other) noexcept;
  ApiHandle& operator=(ApiHandle&& other) noexcept;
  ~ApiHandle() { Close(); }

  operator KoHandle() const { return handle_; }  // NOLINT(google-explicit-constructor)
  KoHandle get() const { return handle_; }
  // Answers what the closing call does.
  KoError Close();
  // Keeps the handle that this one was opened under for as long as this one is open.
  void Adopt(ApiHandle parent);

  // A number of either width.
  uint32_t Number(uint32_t id) const;
  std::string Text(uint32_t id) const;
  std::u16string Utf16(uint32_t id) const;
  // As many bytes as KoGetAttrSize tells.
  std::string Binary(uint32_t id) const;
  // What KoGetAttribute answers.
  KoError TryGet(uint32_t id) const;

  KoError Set(uint32_t id, uint32_t number) const;
  KoError Set(uint32_t id, const std::string& text) const;
  KoError Set(uint32_t id, const std::u16string& text) const;

  // Lists. These walk from the first item, and leave the list at its end.

  // Calls `read()` on each item: `list.Collect([&] { return list.Text(KO_ATTR_SUBJECT); })`.
  template <typename Read>
  auto Collect(Read read) const {
    std::vector<decltype(read())> values;
    for (uint32_t id = KoFirst(handle_); id != 0; id = KoNext(handle_)) values.push_back(read());
    return values;
  }
  std::vector<uint32_t> Ids() const;
  std::vector<uint32_t> Numbers(uint32_t id) const;
  std::vector<std::string> Texts(uint32_t id) const;
  std::vector<std::string> Names() const { return Texts(KO_ATTR_NAME); }

  // Go to an item, and answer its id. `Find` answers 0 where `GoTo` throws.
  uint32_t Find(const std::string& text, uint32_t id = KO_ATTR_NAME) const;
  uint32_t GoTo(const std::string& text, uint32_t id = KO_ATTR_NAME) const;
  uint32_t GoTo(uint32_t item) const;

 private:
  KoHandle handle_ = nullptr;
  Closer closer_ = KoClose;
  std::unique_ptr<ApiHandle> parent_;
};

}  // namespace ko::test
