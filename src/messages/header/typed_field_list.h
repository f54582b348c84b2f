// The run of fields that follows one entry of a header: above all, a recipient's locations.
#pragma once

#include <memory>

#include "messages/header/header_entry_list.h"

namespace ko {

class TypedFieldList : public HeaderEntryList {
 public:
  // Over what follows the parent's current entry. Under any parent but a list of recipients or of
  // typed fields it is empty.
  static ApiResult<std::unique_ptr<TypedFieldList>> Open(Handle& parent, TypeSet mask);

  // With a source, appends the texts of all entries again, as fields of the position's type set.
  ApiError Create(const NewItem& item) override;
  ApiError Destroy() override { return ApiError::kFailed; }

 private:
  TypedFieldList(std::shared_ptr<MessageHeader> header, TypeSet mask, FieldId start);

  FieldSpan Candidates() const override { return record().RunAfter(start_, mask()); }

  FieldId start_;
};

}  // namespace ko
