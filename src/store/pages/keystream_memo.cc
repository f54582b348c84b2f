#include "store/pages/keystream_memo.h"

#include <algorithm>
#include <cstring>

#include "store/pages/keystream.h"

namespace ko {
namespace {

constexpr uint64_t kMixer = 0x9E3779B97F4A7C15;

}  // namespace

size_t KeystreamMemo::BaseHash::operator()(const CipherState::Base& base) const {
  uint64_t hash = 0;
  for (size_t at = 0; at < base.size(); at += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, base.data() + at, std::min(sizeof(word), base.size() - at));
    hash = (hash ^ word) * kMixer;
  }
  return static_cast<size_t>(hash ^ hash >> 32);
}

uint32_t KeystreamMemo::KeyNumber(const CipherState::Base& base) {
  if (last_key_ != 0 && base == last_base_) return last_key_;
  last_base_ = base;
  if (const auto known = key_numbers_.find(base); known != key_numbers_.end()) {
    last_key_ = known->second;
    return last_key_;
  }
  if (key_numbers_.size() == kMostKeys) {
    key_numbers_.clear();
    std::fill(slots_.begin(), slots_.end(), Slot());
  }
  last_key_ = static_cast<uint32_t>(key_numbers_.size() + 1);
  key_numbers_.emplace(base, last_key_);
  return last_key_;
}

KeystreamMemo::Slot* KeystreamMemo::SetOf(uint32_t key, uint32_t file_offset) {
  const uint64_t hash = ((uint64_t{key} << 32 | file_offset / kPageSize) * kMixer) >> 32;
  return &slots_[hash % kSets * kWays];
}

KeystreamMemo::Slot* KeystreamMemo::Find(uint32_t key, uint32_t file_offset) {
  Slot* const set = SetOf(key, file_offset);
  for (Slot* slot = set; slot != set + kWays; ++slot) {
    if (slot->key == key && slot->file_offset == file_offset) return slot;
  }
  return nullptr;
}

// An unused slot counts as the one used longest ago.
void KeystreamMemo::Keep(uint32_t key, uint32_t file_offset, ByteView keystream) {
  Slot* const set = SetOf(key, file_offset);
  Slot* const oldest = std::min_element(
      set, set + kWays, [](const Slot& a, const Slot& b) { return a.last_use < b.last_use; });
  oldest->key = key;
  oldest->file_offset = file_offset;
  oldest->last_use = ++use_clock_;
  CopyBytes(keystream, oldest->keystream);
}

void KeystreamMemo::Run(const CipherState& cipher, CipherDirection direction, MutableByteView pages,
                        uint32_t file_offset) {
  if (cipher.mode() == CipherMode::kNone) return;
  const size_t count = pages.size() / kPageSize;
  if (count > kLongestRun) return RunCipher(cipher, direction, pages, file_offset);
  if (const MutableByteView tail = pages.subspan(count * kPageSize); !tail.empty()) {
    RunCipher(cipher, direction, tail, file_offset + static_cast<uint32_t>(count * kPageSize));
  }
  const uint32_t key = KeyNumber(cipher.base());
  const auto offset_of = [file_offset](size_t page) {
    return file_offset + static_cast<uint32_t>(page * kPageSize);
  };

  // The keystreams that are missing are made together, a run of neighbours at a time, since
  // several side by side go much faster than one by one.
  keystreams_.assign(count, ByteView());
  made_.resize(count);
  for (size_t page = 0; page < count; ++page) {
    if (Slot* const kept = Find(key, offset_of(page))) {
      kept->last_use = ++use_clock_;
      keystreams_[page] = kept->keystream;
    }
  }
  for (size_t first = 0; first < count;) {
    if (!keystreams_[first].empty()) {
      ++first;
      continue;
    }
    size_t end = first + 1;
    while (end < count && keystreams_[end].empty()) ++end;
    const MutableByteView run(made_[first].data(), (end - first) * kPageSize);
    std::fill(run.begin(), run.end(), 0);
    ApplyKeystream(cipher.base(), run, offset_of(first));
    for (size_t page = first; page < end; ++page) keystreams_[page] = made_[page];
    first = end;
  }
  RunCipherWithKeystreams(cipher, direction, pages.first(count * kPageSize), keystreams_);

  // Kept only now, since keeping one may take the slot of another that this call used.
  for (size_t page = 0; page < count; ++page) {
    if (keystreams_[page].data() == made_[page].data()) Keep(key, offset_of(page), made_[page]);
  }
}

}  // namespace ko
