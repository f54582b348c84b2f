#include "api/message_list_factory.h"

#include <initializer_list>

#include "core/session/same_post_office.h"
#include "core/values/message_flags.h"
#include "directory/boards/combined_board_list.h"
#include "messages/board_message_list.h"
#include "messages/folders/folder_attributes.h"
#include "messages/folders/folder_tree.h"

namespace ko {
namespace {

// Narrows a program that is not empty.
void LeaveOutFolders(CriteriaProgram& filter, std::initializer_list<RecordId> folders) {
  for (const RecordId folder : folders) {
    filter.AddFieldTerm(FieldTag::kParent, CriteriaToken::kNotEqual, folder)
        .AddOperator(CriteriaToken::kAnd);
  }
}

CriteriaProgram FilterOfFolder(RecordId folder) {
  CriteriaProgram filter;
  if (folder != kRootFolder && folder != kOutboxFolder) return filter;
  filter.AddRecordFlagsTerm(CriteriaToken::kBitAnd, kMessageStatusUnlisted)
      .AddOperator(CriteriaToken::kNot);
  if (folder == kRootFolder) {
    LeaveOutFolders(filter, {kPreferencesFolder, kRulesFolder, kViewsFolder, kTrashFolder});
  }
  return filter;
}

CriteriaProgram ThreadedFilterOfFolder(RecordId folder) {
  CriteriaProgram filter;
  for (const ConversationFormat format :
       {ConversationFormat::kFirst, ConversationFormat::kForward, ConversationFormat::kAnswer}) {
    filter.AddFieldTerm(FieldTag::kConversationFormat, CriteriaToken::kEqual,
                        static_cast<uint32_t>(format));
  }
  filter.AddOperator(CriteriaToken::kOr).AddOperator(CriteriaToken::kOr);
  if (folder == kRootFolder) {
    LeaveOutFolders(filter, {kPreferencesFolder, kRulesFolder, kViewsFolder});
  } else {
    filter.AddFieldTerm(FieldTag::kParent, CriteriaToken::kEqual, folder)
        .AddOperator(CriteriaToken::kAnd);
  }
  return filter;
}

ApiResult<std::unique_ptr<Message>> OpenBoardMessages(List& parent) {
  BulletinBoardList* boards = BoardListOf(parent);
  if (boards == nullptr) return ApiError::kFailed;
  KO_ASSIGN_OR_RETURN(auto messages, BoardMessageList::Open(*boards));
  return messages;
}

}  // namespace

ApiResult<std::unique_ptr<Message>> OpenMessageList(List& parent) {
  if (auto* source = dynamic_cast<Message*>(&parent)) return Message::OpenFrom(*source);
  if (!ListsFolders(parent.GetType())) return OpenBoardMessages(parent);
  return Message::Open(parent, {.filter = FilterOfFolder(parent.Current())});
}

ApiResult<std::unique_ptr<Message>> OpenThreadedMessageList(List& parent) {
  if (!ListsFolders(parent.GetType())) return OpenBoardMessages(parent);
  return Message::Open(parent,
                       {.filter = ThreadedFilterOfFolder(parent.Current()), .threaded = true});
}

ApiResult<std::unique_ptr<Message>> OpenViewMessageList(Session& session, const List& origin) {
  KO_ASSIGN_OR_RETURN(const bool own, IsOwnMailboxList(session, origin));
  if (!own) return ApiError::kFailed;
  return Message::OpenFolder(session, kViewsFolder, {.filter = ViewsStoredFrom(origin.Current())});
}

}  // namespace ko
