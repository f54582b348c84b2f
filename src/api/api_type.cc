#include "api/api_type.h"

#include "core/lists/list.h"
#include "ko/list_types.h"

namespace ko {
namespace {

struct TypeNumbers {
  ObjectType object_type;
  ApiType api_type;
};

constexpr TypeNumbers kTypeNumbers[] = {
    {KO_OBJECT_DIRECTORY, KO_TYPE_DIRECTORY},
    {KO_OBJECT_MESSAGE, KO_TYPE_MESSAGES},
    {KO_OBJECT_BOARD_MESSAGE, KO_TYPE_MESSAGES},
    {KO_OBJECT_ARCHIVE, KO_TYPE_MESSAGES},
    {KO_OBJECT_RECIPIENTS, KO_TYPE_RECIPIENTS},
    {KO_OBJECT_ITEMS, KO_TYPE_ITEMS},
    {KO_OBJECT_BARE_LIST, KO_TYPE_BARE_LIST},
    {KO_OBJECT_ENCLOSURES, KO_TYPE_ENCLOSURES},
    {KO_OBJECT_FOLDERS, KO_TYPE_FOLDERS},
    {KO_OBJECT_BOARDS, KO_TYPE_BOARDS},
    {KO_OBJECT_COMBINED_BOARDS, KO_TYPE_BOARDS},
    {KO_OBJECT_OFFERED_BOARDS, KO_TYPE_BOARDS},
    {KO_OBJECT_PRIVATE_LISTS, KO_TYPE_PRIVATE_LISTS},
    {KO_OBJECT_PUBLIC_LISTS, KO_TYPE_PUBLIC_LISTS},
    {KO_OBJECT_MEMBERS, KO_TYPE_MEMBERS},
    {KO_OBJECT_PROPERTIES, KO_TYPE_PROPERTIES},
    {KO_OBJECT_PRIVATE_DIRECTORY, KO_TYPE_PRIVATE_DIRECTORY},
    {KO_OBJECT_USER_LINKS, KO_TYPE_USER_LINKS},
    {KO_OBJECT_USER_BACK_LINKS, KO_TYPE_USER_BACK_LINKS},
    {KO_OBJECT_RIGHTS_LINKS, KO_TYPE_RIGHTS_LINKS},
    {KO_OBJECT_EXCHANGE_SETTINGS, KO_TYPE_EXCHANGE_SETTINGS},
};

ApiResult<ApiType> ApiTypeOfSummary(List& summary) {
  const ItemId current = summary.Current();
  const SavedPosition saved(summary);
  KO_ASSIGN_OR_RETURN(const ItemId first, summary.First());
  return first == current ? KO_TYPE_FOLDER_SUMMARY : KO_TYPE_FOLDER_SUMMARY_OTHER;
}

}  // namespace

ObjectType ShownObjectType(Handle& handle) {
  auto* list = dynamic_cast<List*>(&handle);
  return list != nullptr ? list->Target().GetType() : handle.GetType();
}

ApiResult<ApiType> ApiTypeOf(Handle& handle) {
  const ObjectType type = ShownObjectType(handle);
  if (type == KO_OBJECT_FOLDER_SUMMARY) return ApiTypeOfSummary(static_cast<List&>(handle));
  for (const TypeNumbers& numbers : kTypeNumbers) {
    if (numbers.object_type == type) return numbers.api_type;
  }
  return 0U;
}

}  // namespace ko
