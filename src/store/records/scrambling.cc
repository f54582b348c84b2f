#include "store/records/scrambling.h"

#include "platform/intl.h"
#include "platform/random.h"
#include "store/pages/built_in_key.h"
#include "store/post_office_handle.h"
#include "store/records/field_data.h"

namespace ko {

Result<std::string> NormalizeKeyText(const PostOfficeHandle& post_office, std::string_view text,
                                     TextForm form) {
  Bytes key_text = ToBytes(AsBytes(UpToNul(text)));
  if (form == TextForm::kTyped) {
    KO_ASSIGN_OR_RETURN(key_text, ToStoreCodePage(post_office, key_text));
  }
  if (key_text.size() >= kPasswordBlockSize) return Status::kPasswordTooLong;
  KO_RETURN_IF_ERROR(
      post_office.intl().qvIntlNormalizeStr(post_office.text_settings().store_code_page, key_text));
  return std::string(AsText(key_text));
}

Result<Bytes> ScrambleName(const PostOfficeHandle& post_office, std::string_view text,
                           TextForm form) {
  KO_ASSIGN_OR_RETURN(const std::string key_text, NormalizeKeyText(post_office, text, form));
  Bytes scrambled = ToBytes(AsBytes(key_text));
  ScrambleWithBuiltInKey(scrambled);
  return scrambled;
}

Result<PasswordBlock> ScramblePassword(const PostOfficeHandle& post_office, std::string_view text,
                                       TextForm form) {
  KO_ASSIGN_OR_RETURN(const std::string key_text, NormalizeKeyText(post_office, text, form));
  PasswordBlock block{};
  CopyBytes(AsBytes(key_text), block);
  FillRandom(MutableByteView(block).subspan(key_text.size() + 1));
  ScrambleWithBuiltInKey(block);
  return block;
}

}  // namespace ko
