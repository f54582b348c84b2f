/*
 * Renders a changed or deleted entry as a block of labelled lines, each built by UpdateLine and
 * ended by a carriage return and line feed. A live entry gives name, location letter, address,
 * comments and Unicode lines, with a change line after the name when its former name is known. A
 * deleted one gives a shorter block under its former name, which FormatBoardDeletion also uses for
 * a board that still exists. A failed read yields an error and no partial block.
 */
#include "directory/updates/update_text.h"

#include <algorithm>
#include <utility>

#include "core/lists/record_fields.h"
#include "core/session/session.h"
#include "core/string_table.h"
#include "core/values/code_page_text.h"
#include "core/values/hex_text.h"
#include "core/values/name_text.h"
#include "directory/entries/directory_record.h"
#include "directory/entry_addresses.h"
#include "platform/ascii.h"

namespace ko {
namespace {

// An even number, so the cut falls between two-byte units: 252 bytes are 126 of them.
constexpr size_t kMostUnicodeBytes = 252;  // without the terminator

constexpr std::pair<StringId, FieldTag> kUnicodeLines[] = {
    {StringId::kUnicodeNameLabel, FieldTag::kWideName},
    {StringId::kUnicodeAltNameLabel, FieldTag::kWideAlternateName},
    {StringId::kUnicodeCommentsLabel, FieldTag::kWideComments},
};

// A line break in a value would add lines of its author's choice.
std::string UpdateLine(StringId label, std::string value) {
  std::ranges::replace(value, '\r', ' ');
  std::ranges::replace(value, '\n', ' ');
  return std::string(LoadStringA(label)) + value + "\r\n";
}

std::string WithRest(const std::string& start, const std::string& rest) {
  return rest.empty() ? start : start + ' ' + rest;
}

ApiResult<std::string> AddressLine(const Session& session, const DirectoryRecord& entry) {
  const char letter = EntryKindLetter(entry, session.PostOfficeId());
  std::string address;
  // The letter is compared as it comes: 'P' alone takes the own post office's name in front, 'A'
  // and 'a' take the quoted short address, and a 'p' would fall through to the location name.
  if (letter == 'P' || AsciiUpper(letter) == 'A') {
    KO_ASSIGN_OR_RETURN(const std::string next, ShortAddress(session, entry));
    address = letter == 'P' ? WithRest(session.PostOfficeName(), next) : QuoteText(next);
  } else {
    KO_ASSIGN_OR_RETURN(address, LocationName(session, entry));
    KO_ASSIGN_OR_RETURN(const std::string rest,
                        ReadTextField(entry.record, FieldTag::kAddressText));
    // A board or list is told by its location alone; its address text is read but left out.
    if (!HasListMark(entry.kind)) address = WithRest(address, rest);
  }
  return UpdateLine(StringId::kAddressLabel, address);
}

// After a change of one, all three are written, so that a text that was removed shows.
ApiResult<std::string> UnicodeLines(const RecordCursor& entry, bool changed) {
  std::string lines;
  for (const auto& [label, tag] : kUnicodeLines) {
    KO_ASSIGN_OR_RETURN(const auto present, IfPresent(entry.Entry(tag)));
    if (present) {
      KO_ASSIGN_OR_RETURN(const std::string parts, ReadTextField(entry, tag));
      const std::string text = JoinNamePartsLastFirst(parts, kCodePageUtf16);
      // The cut comes before the terminator is added, so a long text still ends with one.
      const std::string cut = WithTerminator(text.substr(0, kMostUnicodeBytes), kCodePageUtf16);
      lines += UpdateLine(label, "0x" + BytesToHexText(AsBytes(cut)));
    } else if (changed) {
      lines += UpdateLine(label, {});
    }
  }
  return lines;
}

ApiResult<std::string> DeletionBlock(const Session& session, const DirectoryRecord& entry,
                                     const FormerIdentity& former) {
  KO_ASSIGN_OR_RETURN(const std::string address, AddressLine(session, entry));
  // The location line carries two letters here, 'D' before the upper-cased former one, so 'P'
  // gives DP.
  return UpdateLine(StringId::kNameLabel, former.name) +
         UpdateLine(StringId::kLocationLabel, {'D', AsciiUpper(former.letter)}) + address +
         UpdateLine(StringId::kCommentsLabel, {});
}

}  // namespace

ApiResult<std::string> FormatEntryUpdate(const Session& session, const DirectoryRecord& entry,
                                         const DirectoryChangeRecord& change) {
  if (entry.record.is_deleted()) {
    if (!change.former || entry.kind == EntryKind::kBoard) return std::string();
    return DeletionBlock(session, entry, *change.former);
  }
  KO_ASSIGN_OR_RETURN(const std::string name, ShownEntryName(session, entry));
  KO_ASSIGN_OR_RETURN(const std::string address, AddressLine(session, entry));
  KO_ASSIGN_OR_RETURN(const std::string comments, ReadTextField(entry.record, FieldTag::kComments));
  KO_ASSIGN_OR_RETURN(const std::string unicode,
                      UnicodeLines(entry.record, change.unicode_changed));

  // After a rename from Ann to Anna, the name line says Ann and the change line Anna.
  std::string block = UpdateLine(StringId::kNameLabel, change.former ? change.former->name : name);
  if (change.former) block += UpdateLine(StringId::kChangeLabel, name);
  const char letter = AsciiUpper(EntryKindLetter(entry, session.PostOfficeId()));
  return block + UpdateLine(StringId::kLocationLabel, {letter}) + address +
         UpdateLine(StringId::kCommentsLabel, comments) + unicode;
}

ApiResult<std::string> FormatBoardDeletion(const Session& session, const DirectoryRecord& board) {
  KO_ASSIGN_OR_RETURN(const std::string name, ShownEntryName(session, board));
  // The board is still there, so its present name and letter serve as the former ones.
  return DeletionBlock(session, board, {name, EntryKindLetter(board, session.PostOfficeId())});
}

}  // namespace ko
