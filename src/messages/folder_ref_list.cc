/*
 * Counts how often a new message uses each stored message whose data it shares. The list hangs on
 * the new message's header, and Create takes the header of the source. It checks the source in the
 * store first, so a failure leaves the counts as they were.
 */
#include "messages/folder_ref_list.h"

#include <algorithm>
#include <memory>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "store/records/store_file_reference.h"

namespace ko {
namespace {

// Goes from the owner's directory record to the mailbox number stored there, and then to the entry
// in that file. An owner or message of 0 fails before anything is read.
ApiError CheckStillListed(PostOfficeHandle& post_office, const HeaderContext& listed) {
  if (listed.owner == 0 || listed.message == 0) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(
      const uint32_t mailbox_id,
      ReadRecordNumber(post_office, {kDirectoryFile, listed.owner}, FieldTag::kMailbox));
  KO_ASSIGN_OR_RETURN(const auto mailbox,
                      StoreFileReference::Open(post_office, StoreFileId(mailbox_id)));
  KO_ASSIGN_OR_RETURN(const auto entry, OpenRecord(post_office, {mailbox.id(), listed.message}));
  return entry.is_deleted() ? ApiError::kFailed : ApiError::kOk;
}

}  // namespace

FolderRefList& FolderRefList::Of(MessageHeader& header) {
  std::shared_ptr<FolderRefList>& list = header.folder_refs();
  if (list == nullptr) list = std::make_shared<FolderRefList>();
  return *list;
}

ApiError FolderRefList::Create(MessageHeader& source) {
  const HeaderContext& listed = source.context();
  KO_RETURN_IF_ERROR(CheckStillListed(source.session().GetPostOfficeHandle(), listed));
  const auto held = std::find_if(references_.begin(), references_.end(), [&](const Reference& to) {
    return to.message.owner == listed.owner && to.message.message == listed.message;
  });
  if (held == references_.end()) {
    // The count starts at 1 for this first use, so a third call for the same owner and message
    // leaves it at 3.
    references_.push_back({listed});
  } else {
    ++held->use_count;
  }
  return ApiError::kOk;
}

}  // namespace ko
