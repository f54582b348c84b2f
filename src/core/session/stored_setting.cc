#include "core/session/stored_setting.h"

#include "core/lists/record_fields.h"

namespace ko {

ApiResult<uint32_t> ReadStoredNumber(PostOfficeHandle& post_office, RecordReference record,
                                     FieldTag tag) {
  KO_ASSIGN_OR_RETURN(const RecordCursor cursor, OpenRecord(post_office, record));
  KO_ASSIGN_OR_RETURN(const uint32_t number, cursor.NumberOr(tag, 0));
  return number;
}

ApiResult<AttributeValue> ReadSetting(PostOfficeHandle& post_office, RecordReference record,
                                      const FieldAttribute& setting) {
  KO_ASSIGN_OR_RETURN(const RecordCursor cursor, OpenRecord(post_office, record));
  return ReadFieldAttribute(cursor, setting);
}

ApiError WriteSetting(PostOfficeHandle& post_office, RecordReference record,
                      const FieldAttribute& setting, const AttributeInput& value) {
  return ChangeRecord(post_office, record, [&](RecordCursor& cursor) {
    return WriteFieldAttribute(cursor, setting, value);
  });
}

ApiError StoreFields(PostOfficeHandle& post_office, RecordReference record,
                     const FieldList& fields) {
  return ChangeRecord(post_office, record,
                      [&](RecordCursor& cursor) { return cursor.SetAll(fields); });
}

}  // namespace ko
