/*
 * Loads the header of a stored message in up to two steps, keeps the one record that its holders
 * share, and writes single type bytes back to storage. `Load` stands before each use of that
 * record: it reads the header part first, and the recipient block when that is wanted or cannot
 * wait. `loaded_` rises only after a step has succeeded, so a failed step is run again unless its
 * error is a lasting one. `stored_` and `outermost_` keep the numbers as stored, which range
 * checks and byte offsets need, while `record_` may differ from them.
 */
#include "messages/header/message_header.h"

#include <algorithm>
#include <utility>

#include "core/session/session.h"
#include "core/values/packed_date.h"
#include "messages/header/blind_recipients.h"
#include "messages/header/header_text.h"
#include "messages/header/item_entry.h"
#include "messages/recipients/recipient_list.h"

namespace ko {
namespace {

// Counts from 1, so 0 comes up only if the counter wraps.
uint32_t NextHeaderIdentity() {
  static uint32_t last = 0;  // under the API lock
  return ++last;
}

// One reading of the clock gives both values, so a date from before midnight cannot meet a time
// from after it.
RecordBuffer EmptyRecordDatedNow() {
  const PackedDateTime now = PackedDateTime::Now();
  return RecordBuffer({.date = now.date.Packed(), .time = now.time.Packed()});
}

// The stored counts leave out the items that were hidden at submission.
void ShowFormat32Items(RecordBuffer& record) {
  // Retyping happens in place and moves no field, so the loop may go on over the same span. An
  // item with two hidden entries, of sub kinds 0 and 1, adds 2 to the entry count but 1 to the
  // item count.
  HeaderFixedPart& fixed = record.fixed();
  for (const TaggedField& field : record.fields()) {
    if (field.type == FieldType::kHiddenItemTitle) record.SetType(field.id, FieldType::kItemTitle);
    if (field.type != FieldType::kHiddenItemEntry) continue;
    record.SetType(field.id, FieldType::kItemEntry);
    ++fixed.item_entry_count;
    ++fixed.last_item_file_number;
    if (ItemEntry::Parse(field).sub_kind == 0) ++fixed.item_count;
  }
}

// The author stands in for the sender, so a list of messages can do without their recipients.
bool CanDeferRecipientBlock(const RecordBuffer& header_part) {
  // A sender or blind name within the header part forces the full load at once, since blind names
  // are hidden only in `LoadRecipientBlock`.
  return header_part.FindField(FieldType::kAuthor) != nullptr &&
         header_part.FindField(FieldType::kSender | kBlindTypes) == nullptr;
}

bool MayRetypeStoredField(FieldType from, FieldType to) {
  constexpr std::pair<FieldType, FieldType> kMarkings[] = {
      {FieldType::kTo, FieldType::kToMarked},
      {FieldType::kCc, FieldType::kCcMarked},
      {FieldType::kBlind, FieldType::kBlindMarked},
      {FieldType::kPendingMarker, FieldType::kDoneMarker},
  };
  // The pairs go one way: `kTo` may become `kToMarked`, but not the reverse. Hiding is allowed
  // from any type.
  return to == FieldType::kHidden ||
         std::ranges::find(kMarkings, std::pair(from, to)) != std::end(kMarkings);
}

}  // namespace

// The other constructors all end up here, so each header draws exactly one identity.
MessageHeader::MessageHeader(Session& session, std::optional<MessageSource> source)
    : session_(session), identity_(NextHeaderIdentity()), source_(std::move(source)) {}

MessageHeader::MessageHeader(Session& session) : MessageHeader(session, EmptyRecordDatedNow()) {}

MessageHeader::MessageHeader(Session& session, RecordBuffer record)
    : MessageHeader(session, std::nullopt) {
  // With everything marked as loaded, `Load` never reaches for the source, which a new message
  // lacks.
  record_ = std::move(record);
  loaded_ = Loaded::kAll;
}

MessageHeader::MessageHeader(const MessageSource& source)
    : MessageHeader(source.session(), source) {}

// Defined here because `RecipientList` is only declared in the header, and its `unique_ptr` needs
// the whole type to delete it.
MessageHeader::~MessageHeader() = default;

ApiResult<std::shared_ptr<MessageHeader>> MessageHeader::OpenEnclosed(uint32_t position,
                                                                      uint32_t size) {
  // Also proves that there is a source, and has it follow a moved message before it is copied
  // below.
  KO_RETURN_IF_ERROR(CheckDataRange(position, size));
  auto enclosed = std::make_shared<MessageHeader>(*source_);
  enclosed->sub_offset_ = position;
  // Must be set before `Record()` loads: an enclosure does not set its own, and positions within
  // it still count from the start of the outermost text.
  enclosed->outermost_ = outermost_;
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, enclosed->Record());
  if (record->Length() > size) return ApiError::kBadHeader;
  return enclosed;
}

ApiError MessageHeader::Load(Loaded wanted) {
  KO_RETURN_IF_ERROR(lasting_error_);
  ApiError error = loaded_ == Loaded::kNothing ? LoadFields() : ApiError::kOk;
  // `LoadFields` may already have reached `kAll`, in which case the block is not read twice.
  if (IsOk(error) && loaded_ < wanted) error = LoadRecipientBlock(source_->Reader(sub_offset_));
  if (error == ApiError::kBadHeader || error == ApiError::kMessageMoved) lasting_error_ = error;
  return error;
}

ApiError MessageHeader::LoadFields() {
  // Comes before the reader is made, since it can replace the source with one that has another
  // number.
  KO_RETURN_IF_ERROR(source_->FollowMovedMessage());
  const RunReader read = source_->Reader(sub_offset_);
  KO_ASSIGN_OR_RETURN(stored_, ReadFixedPart(read));
  if (stored_.signature == HeaderSignature::kMessage && !source_->IsExpected(stored_.unique_id)) {
    return ApiError::kBadHeader;
  }
  // An enclosure keeps the value that `OpenEnclosed` gave it.
  if (sub_offset_ == 0) outermost_ = stored_;

  KO_ASSIGN_OR_RETURN(record_, ReadHeaderPart(read, stored_));
  if (session_.preferences().hide_format32_items) ShowFormat32Items(record_);
  if (!CanDeferRecipientBlock(record_)) return LoadRecipientBlock(read);
  loaded_ = Loaded::kHeaderPart;
  return ApiError::kOk;
}

// On a copy, so that no failure leaves a blind name in view.
ApiError MessageHeader::LoadRecipientBlock(const RunReader& read) {
  RecordBuffer whole = record_;
  KO_RETURN_IF_ERROR(ReadRecipientBlock(read, whole));
  KO_RETURN_IF_ERROR(HideBlindRecipients(session_, whole));
  // The record keeps its address, but its old fields are freed here, so a field pointer taken
  // before this load must not be used after it.
  record_ = std::move(whole);
  loaded_ = Loaded::kAll;
  return ApiError::kOk;
}

ApiResult<const HeaderFixedPart*> MessageHeader::FixedPart() {
  KO_RETURN_IF_ERROR(Load(Loaded::kHeaderPart));
  return &record_.fixed();
}

ApiResult<RecordBuffer*> MessageHeader::Record() {
  KO_RETURN_IF_ERROR(Load(Loaded::kAll));
  return &record_;
}

ApiResult<const RecordBuffer*> MessageHeader::RecordWith(TypeSet types) {
  KO_RETURN_IF_ERROR(Load(IsHeaderPartType(types) ? Loaded::kHeaderPart : Loaded::kAll));
  return &record_;
}

ApiResult<const TaggedField*> MessageHeader::FindField(TypeSet types) {
  KO_RETURN_IF_ERROR(Load(Loaded::kHeaderPart));
  // A match in the header part saves reading the recipient block. Only a miss goes on to
  // `RecordWith`, which reads further if the types can lie there.
  if (const TaggedField* field = record_.FindField(types)) return field;
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, RecordWith(types));
  return record->FindField(types);
}

uint16_t MessageHeader::CodePage() {
  if (!IsOk(Load(Loaded::kHeaderPart))) return session_.CodePage();
  return HeaderText(session_, record_).CodePage();
}

ApiError MessageHeader::Change(FunctionRef<ApiError(RecordBuffer&)> change) {
  KO_RETURN_IF_ERROR(Load(Loaded::kAll));
  // Taken after the full load, so that undoing a change never undoes the loading. Each nested call
  // has its own copy and count: a failed inner change takes back its own work and leaves the outer
  // one's.
  RecordBuffer before = record_;
  const size_t uses_before = DeliveryList().UseCount();
  const ApiError error = change(record_);
  if (!IsOk(error)) {
    record_ = std::move(before);
    DeliveryList().KeepFirstUses(uses_before);
  }
  return error;
}

ApiResult<RecordBuffer> MessageHeader::ReadAsSeen() {
  KO_ASSIGN_OR_RETURN(RecordBuffer record, ReadAsStored());
  if (session_.preferences().hide_format32_items) ShowFormat32Items(record);
  KO_RETURN_IF_ERROR(HideBlindRecipients(session_, record));
  return record;
}

ApiResult<RecordBuffer> MessageHeader::ReadAsStored() {
  if (!source_) return ApiError::kFailed;
  // Not for the fields, which are read anew, but so that the source has followed a moved message
  // and a lasting error is answered first.
  KO_RETURN_IF_ERROR(Load(Loaded::kHeaderPart));
  return ReadRecord(source_->Reader(sub_offset_));
}

ApiError MessageHeader::CheckDataRange(uint32_t position, uint32_t size) {
  if (!source_) return ApiError::kFailed;
  KO_RETURN_IF_ERROR(Load(Loaded::kHeaderPart));
  // Data lie between the header part and the recipient block of the outermost message. With a
  // header part of 200 bytes and a block that starts at 1000, position 200 with size 800 passes;
  // size 801 does not.
  const bool inside = position >= outermost_.header_part_length &&
                      FitsWithin(position, size, outermost_.RecipientBlockStart());
  return inside ? ApiError::kOk : ApiError::kBadHeader;
}

ApiError MessageHeader::SetFlagTag(FieldId field, FieldType new_type) {
  KO_RETURN_IF_ERROR(Load(Loaded::kAll));
  if (!source_ || !source_->IsMessageTextStream() || sub_offset_ != 0) {
    return ApiError::kNotPermitted;
  }
  const TaggedField* held = record_.Field(field);
  if (held == nullptr) return ApiError::kFailed;
  if (!MayRetypeStoredField(held->type, new_type)) return ApiError::kNotPermitted;

  KO_ASSIGN_OR_RETURN(const RunByte type_byte, StoredTypeByte(field));
  // Storage comes first. If the stored byte is no longer the type held here, the exchange fails
  // and the record keeps its old type.
  KO_RETURN_IF_ERROR(source_->ExchangeByte(type_byte, static_cast<uint8_t>(held->type),
                                           static_cast<uint8_t>(new_type)));
  record_.SetType(field, new_type);
  return ApiError::kOk;
}

ApiResult<RunByte> MessageHeader::StoredTypeByte(FieldId field) const {
  // Measuring from the sender cancels out what was inserted ahead of the block. With a stored
  // header part of 100 bytes and 20 bytes added to it, the sender is at 120; a field at 150 is 30
  // into the block, so its id must be 130. Without a sender, `block` is the whole length and the
  // field is refused.
  const size_t block = record_.OffsetOf(record_.FindFieldId(FieldType::kSender));
  const size_t offset = record_.OffsetOf(field);
  // The id of a field that was loaded is its stored offset, and that of a new one is above them.
  if (offset <= block || field != stored_.header_part_length + (offset - block) ||
      offset - block >= stored_.RecipientBlockLength()) {
    return ApiError::kFailed;
  }
  return RunByte{stored_.RecipientBlockStart(), stored_.RecipientBlockLength(), offset - block};
}

RecipientList& MessageHeader::DeliveryList() {
  if (delivery_list_ == nullptr) delivery_list_ = std::make_unique<RecipientList>();
  return *delivery_list_;
}

ApiResult<std::shared_ptr<MessageHeader>> HeaderOf(Handle& parent) {
  // `HeaderHolder` is no base of `Handle`, so the cast goes by the object's actual type.
  auto* holder = dynamic_cast<HeaderHolder*>(&parent);
  if (holder == nullptr) return ApiError::kFailed;
  return holder->HeaderBuffer();
}

}  // namespace ko
