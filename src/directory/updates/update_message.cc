/*
 * Fills in a message and sends it as the library. Sender, location and subject are set, the
 * updates board is added to whatever recipients the message has, and the text goes in as a file
 * item. The first step that fails ends the work before anything is sent, though the message keeps
 * what it has been given so far.
 */
#include "directory/updates/update_message.h"

#include <string>

#include "core/session/session.h"
#include "core/string_table.h"
#include "core/values/packed_date.h"
#include "directory/boards/bulletin_board_list.h"
#include "ko/item_attributes.h"
#include "ko/message_attributes.h"
#include "messages/items/item.h"
#include "messages/items/item_entry_list.h"
#include "messages/message.h"
#include "messages/message_summaries.h"
#include "messages/recipients/addressing.h"
#include "messages/sending/send.h"

namespace ko {
namespace {

// Whoever may change an entry sends its update, though he may not see this board.
ApiError AddressToUpdatesBoard(MessageHeader& header) {
  KO_ASSIGN_OR_RETURN(const auto boards, BulletinBoardList::OpenAsLibrary(header.session()));
  KO_ASSIGN_OR_RETURN(
      const ItemId listing,
      boards->Match(KO_ATTR_NAME, LoadStringA(StringId::kDirectoryUpdatesName), KO_MATCH_EXACT));
  // AddBoardRecipient gets no id, so it depends on the match having left the list on the board.
  return listing != kNoItem ? AddBoardRecipient(header, *boards) : ApiError::kFailed;
}

ApiError AttachUpdateText(const std::shared_ptr<MessageHeader>& header, std::string_view text) {
  const std::string title = std::string(kUpdateFileName) + ' ' + PackedDateTime::Now().Format();
  KO_ASSIGN_OR_RETURN(const auto items, ItemEntryList::Open(header));
  KO_RETURN_IF_ERROR(items->Create({.name = title}));
  // This call and the next name no item; they rely on Create having left the list on the new one.
  KO_RETURN_IF_ERROR(items->SetAttribute(KO_ATTR_ITEM_CODE_PAGE, header->session().CodePage()));
  KO_ASSIGN_OR_RETURN(const ItemList item, items->CurrentItem());
  return WriteItemContent(item, KO_FORMAT_FILE, AsBytes(text));
}

ApiError ComposeUpdateMessage(Message& message, std::string_view text) {
  const Session& session = message.GetSession();
  KO_ASSIGN_OR_RETURN(const auto header, message.HeaderBuffer());
  KO_RETURN_IF_ERROR(message.SetAttribute(KO_ATTR_SENDER, LoadStringA(StringId::kAdministrator)));
  KO_RETURN_IF_ERROR(message.SetAttribute(KO_ATTR_LOCATION, session.PostOfficeName()));
  KO_RETURN_IF_ERROR(message.SetAttribute(KO_ATTR_MESSAGE_LOG_ENABLED, 0U));
  KO_RETURN_IF_ERROR(AddressToUpdatesBoard(*header));
  KO_RETURN_IF_ERROR(
      message.SetAttribute(KO_ATTR_SUBJECT, LoadStringA(StringId::kDirectoryUpdateSubject)));
  KO_RETURN_IF_ERROR(message.SetAttribute(KO_ATTR_SUBJECT_CODE_PAGE, session.CodePage()));
  return AttachUpdateText(header, text);
}

}  // namespace

ApiError SendUpdateMessage(Message& message, std::string_view text) {
  KO_RETURN_IF_ERROR(ComposeUpdateMessage(message, text));
  return SendAsLibrary(message);
}

}  // namespace ko
