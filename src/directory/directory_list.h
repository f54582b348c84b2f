// The handle that walks and searches the entries of the directory or, as the base of a private
// directory, those in a mailbox. What else callers do with it is in directory_operations.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "core/lists/record_list.h"
#include "directory/directory_filter.h"
#include "directory/entries/directory_record.h"
#include "directory/entry_account.h"
#include "ko/directory_attributes.h"
#include "store/post_office_handle.h"

namespace ko {

// An entry that is named at the start of an address.
struct LeadingName {
  RecordId entry = 0;
  // What follows the name and its blanks. There is none when the whole address is the name, and it
  // is the whole address when no entry is named.
  std::optional<std::string_view> rest = {};
};

// Only administrators and those who keep the boards see the board of the directory updates. `GoTo`
// takes any id, and a deleted entry can still be read.
class DirectoryList : public RecordList {
 public:
  // The users and the post offices.
  static ApiResult<std::unique_ptr<DirectoryList>> Open(Session& session);
  static ApiResult<std::unique_ptr<DirectoryList>> OpenFiltered(Session& session,
                                                                const DirectoryFilter& filter = {});

  ApiResult<ItemId> Move(Movement movement) override;
  ApiResult<ItemId> Match(AttributeId id, const AttributeInput& value, MatchFlags flags) override;
  ApiResult<uint32_t> Count() override;
  // Goes to the entry that the whole address names, or else its first word or its quoted start.
  ApiResult<LeadingName> FindByLeadingName(std::string_view address);

  ApiResult<AttributeValue> GetAttribute(AttributeId id) override;
  ApiResult<AttributeValue> QueryAttribute(AttributeId id, const AttributeInput& argument) override;
  ApiResult<bool> MaySet(AttributeId id) override;
  ApiError SetAttribute(AttributeId id, const AttributeInput& value) override;

  // Without a source, makes the entry that a KO_CREATE_ code asks for. With a recipient list, adds
  // the current entry to that message under a KO_RECIPIENT_ kind.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override;

  bool is_public() const { return RecordClass() == kDirectoryFile; }
  // Answers -1 unless the list stands on an entry that has not been deleted.
  ApiResult<DirectoryRecord> OpenCurrentEntry() const;

 protected:
  DirectoryList(Session& session, ObjectType type, StoreFileId file)
      : RecordList(session, type, file) {}

  // A derived class calls it from its static `Open`.
  ApiError Init(const DirectoryPlan& plan);
  // As `OpenCurrentEntry`, but a deleted entry too.
  ApiResult<DirectoryRecord> ReadCurrentEntry() const;

 private:
  explicit DirectoryList(Session& session)
      : RecordList(session, KO_OBJECT_DIRECTORY, kDirectoryFile) {}

  RecordId HiddenEntry() const;
  ApiResult<ItemId> SkipHiddenEntry(ApiResult<ItemId> reached, Movement step);
  ApiResult<ItemId> MatchWithHidden(AttributeId id, const AttributeInput& value, MatchFlags flags);
  ApiResult<ItemId> MatchNarrowName(std::string_view name, MatchFlags flags);
  ApiResult<ItemId> MatchWideName(std::string_view name, MatchFlags flags);
  ApiResult<ItemId> MatchWideKey(std::string_view key, MatchFlags flags);
  const LastLogin& LastLoginOf(const DirectoryRecord& current);

  // The current entry as last read: it stands while the list stays on it and the cache reads the
  // same. A caller asks for one attribute at a time, and adding a recipient asks for seven.
  struct KeptEntry {
    ItemId item = kNoItem;
    PostOfficeHandle::CacheView view;
    DirectoryRecord entry;
  };

  DirectoryPlan plan_;
  LastLogin last_login_;  // of the current entry, while that is cached
  mutable std::optional<KeptEntry> kept_entry_;
};

// An attribute of an entry of the public directory; -1 when it has been deleted.
ApiResult<AttributeValue> AskPublicEntry(Session& session, RecordId entry, AttributeId id);

}  // namespace ko
