#include "directory/entry_status.h"

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "directory/entries/directory_record.h"
#include "ko/directory_attributes.h"

namespace ko {

ApiResult<uint32_t> StatusFlags(const Session& session, const DirectoryRecord& entry,
                                uint32_t tests) {
  const auto asked = [&](uint32_t test) { return (tests & test) != 0; };
  uint32_t status = 0;
  const auto test = [&](uint32_t bit, bool holds, uint32_t also = 0) {
    if (asked(bit) && holds) status |= bit | also;
  };

  const bool here = entry.is_public() && entry.location == session.PostOfficeId();
  test(KO_ENTRY_IS_NOT_LOCAL_USER, !here || entry.is_uncounted());
  test(KO_ENTRY_IS_POST_OFFICE, entry.kind == EntryKind::kPostOffice, KO_ENTRY_IS_NOT_LOCAL_USER);
  test(KO_ENTRY_IS_ELSEWHERE, !entry.IsLocal(session.PostOfficeId()));
  test(KO_ENTRY_IS_UNCOUNTED, entry.is_uncounted());
  test(KO_ENTRY_HAS_ADDRESS_LINK, entry.is_alias(), KO_ENTRY_IS_NOT_LOCAL_USER);
  test(KO_ENTRY_IS_UNUSABLE, entry.record.is_deleted());
  if (asked(KO_ENTRY_HAS_ADDRESS_TEXT)) {
    KO_ASSIGN_OR_RETURN(const std::string text,
                        ReadTextField(entry.record, FieldTag::kAddressText));
    test(KO_ENTRY_HAS_ADDRESS_TEXT, !text.empty());
  }
  if (asked(KO_ENTRY_HAS_PROPERTY_FLAGS)) {
    test(KO_ENTRY_HAS_PROPERTY_FLAGS,
         entry.record.Number(FieldTag::kPropertyFlags).value_or(0) != 0);
  }

  // Each of the last two knows only what the test that it builds on has looked at.
  const bool is_user = entry.kind == EntryKind::kUser || !asked(KO_ENTRY_IS_POST_OFFICE);
  test(KO_ENTRY_IS_FOREIGN_USER, is_user && !here);
  const bool has_mailbox = !entry.mailbox.is_null() && asked(KO_ENTRY_IS_FOREIGN_USER);
  if (asked(KO_ENTRY_TEST_MAILBOX) && !has_mailbox) status |= KO_ENTRY_IS_UNUSABLE;
  return status;
}

}  // namespace ko
