/*
 * Copies one recipient from one message's list into another's, working out the address anew as
 * seen from the target's session. Read collects the name, comment and route, and the sender's
 * route too, since a name without locations stands where the sender is. AddByType then picks the
 * way: folders, boards, our public lists and local users are added through the Create of their
 * list, and others are written field by field with an EntryWriter. CopyComment comes last, because
 * only then is it known which entry was added and whether it has a comment already.
 */
#include "messages/recipients/recipient_copy.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/session/session.h"
#include "ko/directory_attributes.h"
#include "ko/directory_calls.h"
#include "ko/message_attributes.h"
#include "messages/recipients/addressing.h"
#include "messages/recipients/entry_writer.h"
#include "messages/recipients/recipient_entry_list.h"
#include "messages/recipients/recipient_list.h"
#include "store/records/containers.h"

namespace ko {
namespace {

// The only kind of entry that a mobile post office addresses from its own directory.
constexpr uint32_t kMobileNeighbourLetter = KO_LETTER_UNCOUNTED_USER;

// The locations of a name, and how far along them this post office can send.
struct KnownRoute {
  bool HasHop() const { return hop != 0; }

  std::vector<std::string> locations;
  RecordId hop = 0;         // the last of them that is in the directory, other than our own
  size_t hop_position = 0;  // counted from 1
};

// Its texts are in the session's code page.
struct NamedRecipient {
  // Without locations of his own, he is where the sender is.
  const std::vector<std::string>& Locations() const {
    return route.locations.empty() ? sender_route.locations : route.locations;
  }

  FieldType type = {};
  std::string name;
  std::string comment;
  KnownRoute route;
  KnownRoute sender_route;
};

// Serves a single copy: Read fills in the comment only when it finds one, so a second Copy could
// still hold the comment of the first.
class RecipientCopier {
 public:
  RecipientCopier(RecipientEntryList& target, RecordBuffer& record, List& directory,
                  std::string own_name)
      : target_(target),
        session_(target.GetSession()),
        record_(record),
        directory_(directory),
        own_name_(std::move(own_name)) {}

  ApiError Copy(RecipientEntryList& source, uint32_t kind) {
    KO_RETURN_IF_ERROR(Read(source));
    kind_ = kind;
    // Has to be taken before anything is added, because CopyComment treats the first name after it
    // as the new one.
    const FieldId last_before = IdOf(record_.FindLastField(TypeSet(KO_RECIPIENTS_WITH_MENTIONS)));
    KO_RETURN_IF_ERROR(AddByType());
    return CopyComment(last_before);
  }

 private:
  ApiError Read(RecipientEntryList& source);
  ApiResult<KnownRoute> ReadRoute(RecipientEntryList& source, FieldId name);
  ApiResult<bool> IsOwnName(std::string_view location) const;
  ApiResult<bool> IsLocal() const;

  ApiError AddByType();
  ApiResult<bool> AddFromList(SessionList which);
  ApiError AddMailingList();
  ApiError AddPerson();
  ApiResult<RecordId> LookUpLocalEntry();
  ApiError AddRemote();
  ApiError AddThroughHome();
  ApiResult<EntryWriter> StartEntryAt(std::string_view location);
  ApiError FinishEntryThrough(EntryWriter& writer, RecordId post_office);
  ApiError CopyComment(FieldId last_before);

  RecipientEntryList& target_;
  Session& session_;
  RecordBuffer& record_;
  List& directory_;
  std::string own_name_;
  NamedRecipient who_;
  uint32_t kind_ = 0;
};

ApiError RecipientCopier::Read(RecipientEntryList& source) {
  KO_ASSIGN_OR_RETURN(const RecordBuffer* record, source.header().Record());
  const TaggedField* entry = source.SeekCurrent();
  if (entry == nullptr) return ApiError::kFailed;
  who_.type = entry->type;
  KO_ASSIGN_OR_RETURN(who_.name, source.Text().GetFieldText(*entry, session_.CodePage()));

  // Beside a sender who had a delegate stands the delegate's name, which is no alias of his.
  const bool by_delegate =
      entry->type == FieldType::kSender && record->FindField(FieldType::kOnBehalfOf) != nullptr;
  const TaggedField* comment = record->FindInGroup(FieldType::kComment, entry->id);
  if (comment != nullptr && !by_delegate) {
    KO_ASSIGN_OR_RETURN(who_.comment, source.Text().GetFieldText(*comment, session_.CodePage()));
  }
  KO_ASSIGN_OR_RETURN(who_.route, ReadRoute(source, entry->id));
  KO_ASSIGN_OR_RETURN(who_.sender_route,
                      ReadRoute(source, record->FindFieldId(FieldType::kSender)));
  return ApiError::kOk;
}

// With locations A, B, C, of which the directory knows only B, all three are kept, hop is B's id
// and hop_position is 2. A later match replaces an earlier one, so the farthest known place wins.
ApiResult<KnownRoute> RecipientCopier::ReadRoute(RecipientEntryList& source, FieldId name) {
  KnownRoute route;
  for (const TaggedField& field : source.record().RunAfter(name, FieldType::kLocation)) {
    KO_ASSIGN_OR_RETURN(const std::string location,
                        source.Text().GetFieldText(field, session_.CodePage()));
    route.locations.push_back(location);
    KO_ASSIGN_OR_RETURN(const bool own, IsOwnName(location));
    KO_ASSIGN_OR_RETURN(const RecordId known, LookUpName(directory_, location));
    // Our own post office stays among the locations but does not become the hop, which has to lead
    // somewhere else.
    if (own || known == 0) continue;
    route.hop = known;
    route.hop_position = route.locations.size();
  }
  return route;
}

ApiResult<bool> RecipientCopier::IsOwnName(std::string_view location) const {
  KO_ASSIGN_OR_RETURN(const int order, session_.Text().CompareStringInCodePage(location, own_name_,
                                                                               kSessionCodePage));
  return order == 0;
}

ApiResult<bool> RecipientCopier::IsLocal() const {
  // A bare name shares the sender's place, so it is local unless the sender's route has a known
  // hop.
  if (who_.route.locations.empty()) return !who_.sender_route.HasHop();
  return IsOwnName(who_.route.locations.front());
}

ApiError RecipientCopier::AddByType() {
  // Taking only the status drops the yes or no, so a folder or board whose name the target's
  // session lacks is left out without an error.
  if (who_.type == FieldType::kFolder) return AddFromList(SessionList::kUserFolders).status();
  if (who_.type == FieldType::kBoard) return AddFromList(SessionList::kPostOfficeBoards).status();
  if (kListTypes.Contains(who_.type)) return AddMailingList();
  if (!(FieldType::kSender | kUnmarkedTypes | kMarkedTypes).Contains(who_.type)) {
    return ApiError::kOk;
  }
  if (kind_ == KO_RECIPIENT_SENDER) kind_ = KO_RECIPIENT_TO;
  return AddPerson();
}

// Answers whether the list has the name.
ApiResult<bool> RecipientCopier::AddFromList(SessionList which) {
  KO_ASSIGN_OR_RETURN(const auto list, session_.services().OpenList(session_, which));
  KO_ASSIGN_OR_RETURN(const ItemId found, list->Match(KO_ATTR_NAME, who_.name, KO_MATCH_EXACT));
  if (found == kNoItem) return false;
  KO_RETURN_IF_ERROR(list->Create({&target_, kind_, who_.name}));
  return true;
}

// Another post office's list is addressed as one of its users is.
ApiError RecipientCopier::AddMailingList() {
  // A bare list name in a message from a known other post office means that office's list. The
  // lookup is skipped then, or a list of ours with the same name would be taken for it.
  if (!who_.route.locations.empty() || !who_.sender_route.HasHop()) {
    KO_ASSIGN_OR_RETURN(const bool ours, AddFromList(SessionList::kPublicLists));
    if (ours) return ApiError::kOk;
  }
  // AddPerson writes the list as a person's name, so the list kind gives way to To or Cc according
  // to the source's type. A blind copy stays blind.
  if (kind_ != KO_RECIPIENT_BLIND) {
    kind_ = who_.type == FieldType::kToList ? KO_RECIPIENT_TO : KO_RECIPIENT_CC;
  }
  return AddPerson();
}

// A mobile session hands whatever it cannot add from its own directory to its home. Any other
// session needs a directory entry for a local name or a known hop for a remote one, and answers
// kNoSuchUser without it.
ApiError RecipientCopier::AddPerson() {
  const bool mobile = session_.IsMobileSession();
  KO_ASSIGN_OR_RETURN(const bool local, IsLocal());
  if (!local) return mobile ? AddThroughHome() : AddRemote();

  KO_ASSIGN_OR_RETURN(const RecordId entry, LookUpLocalEntry());
  if (entry == 0) return mobile ? AddThroughHome() : ApiError::kNoSuchUser;
  // LookUpName has put the directory back where it stood, while the letter and Create below both
  // work on the current entry.
  KO_RETURN_IF_ERROR(directory_.GoTo(entry));
  if (mobile) {
    KO_ASSIGN_OR_RETURN(const uint32_t letter, directory_.GetNumber(KO_ATTR_KIND_LETTER));
    if (letter != kMobileNeighbourLetter) return AddThroughHome();
  }
  return directory_.Create({&target_, kind_, who_.name});
}

// Someone who was addressed by an alias has that as his comment.
ApiResult<RecordId> RecipientCopier::LookUpLocalEntry() {
  KO_ASSIGN_OR_RETURN(const RecordId alias, LookUpName(directory_, who_.comment));
  if (alias != 0) return alias;
  // The comment is no alias here and counts as absent from now on, so CopyComment will not carry
  // it over.
  who_.comment.clear();
  return LookUpName(directory_, who_.name);
}

// His route as far as we know it, or else on through the sender's, and then our own way to there.
ApiError RecipientCopier::AddRemote() {
  const KnownRoute& known = who_.route.HasHop() ? who_.route : who_.sender_route;
  if (!known.HasHop()) return ApiError::kNoSuchUser;
  // If the directory knows B, the recipient's route A, B, C is cut to A, B. If it knows nothing of
  // his route D but knows B in the sender's route A, B, the result is D, A, B.
  std::vector<std::string> locations;
  if (!who_.route.HasHop()) locations = who_.route.locations;
  locations.insert(locations.end(), known.locations.begin(),
                   known.locations.begin() + static_cast<ptrdiff_t>(known.hop_position));

  // A known hop has a position of at least 1, so there is a first location.
  KO_ASSIGN_OR_RETURN(EntryWriter writer, StartEntryAt(locations.front()));
  for (const std::string& location : locations) {
    KO_RETURN_IF_ERROR(writer.AppendEntryText(FieldType::kLocation, location));
  }
  KO_ASSIGN_OR_RETURN(const auto chain, FollowLinks(directory_, known.hop, KO_ATTR_LOCATION));
  // The chain begins with the hop itself, which the loop has just written.
  KO_RETURN_IF_ERROR(writer.AppendLocations(std::span(chain).subspan(1)));
  return FinishEntryThrough(writer, known.hop);
}

// A mobile post office leaves it to its user's home to find the way.
ApiError RecipientCopier::AddThroughHome() {
  const std::vector<std::string>& locations = who_.Locations();
  KO_ASSIGN_OR_RETURN(EntryWriter writer,
                      StartEntryAt(locations.empty() ? own_name_ : locations.front()));
  // With the home H, the route A becomes A, H, a route that already has H stays as it is, and a
  // name without locations gets H alone.
  bool passes_home = false;
  for (const std::string& location : locations) {
    KO_RETURN_IF_ERROR(writer.AppendEntryText(FieldType::kLocation, location));
    KO_ASSIGN_OR_RETURN(const bool home, IsOwnName(location));
    passes_home = passes_home || home;
  }
  if (!passes_home) KO_RETURN_IF_ERROR(writer.AppendEntryText(FieldType::kLocation, own_name_));
  return FinishEntryThrough(writer, HomePostOffice(session_));
}

// Callers pass the first location they are about to write, because that is what HasRecipient
// compares. A duplicate is refused before the record is touched.
ApiResult<EntryWriter> RecipientCopier::StartEntryAt(std::string_view location) {
  KO_ASSIGN_OR_RETURN(const FieldType type, PersonNameType(kind_));
  KO_ASSIGN_OR_RETURN(const bool held, HasRecipient(target_.header(), who_.name, {location}));
  if (held) return ApiError::kDuplicate;
  return EntryWriter::Start(session_, record_, type, who_.name);
}

// The delivery is made for the directory's current entry, so the directory is first moved to the
// post office that takes the message on. AddOwnHopToSender may insert a field ahead of the new
// entry, which is therefore found again by its id.
ApiError RecipientCopier::FinishEntryThrough(EntryWriter& writer, RecordId post_office) {
  KO_RETURN_IF_ERROR(writer.AddOwnHopToSender());
  KO_RETURN_IF_ERROR(directory_.GoTo(post_office));
  return target_.header().DeliveryList().Add(directory_, record_.Field(writer.entry())->type,
                                             writer.entry());
}

// An alias has brought its own comment, and a group has only one.
ApiError RecipientCopier::CopyComment(FieldId last_before) {
  // Finds nothing when AddByType passed over the recipient without adding a name, and then there
  // is no group to put a comment in.
  const FieldId added = record_.FindFieldId(kUnmarkedTypes | kMarkedTypes, last_before);
  if (who_.comment.empty() || added == kNoField || kListTypes.Contains(who_.type) ||
      record_.FindInGroup(FieldType::kComment, added) != nullptr) {
    return ApiError::kOk;
  }
  return InsertText(session_, record_, record_.SkipGroup(added), FieldType::kComment, who_.comment)
      .status();
}

}  // namespace

ApiError CopyRecipient(RecipientEntryList& source, RecipientEntryList& target, uint32_t kind) {
  Session& session = target.GetSession();
  KO_ASSIGN_OR_RETURN(RecordBuffer* const record, target.header().Record());
  // The names are looked up as the directory is now, with what other sessions have changed.
  KO_RETURN_IF_ERROR(RefreshStoreFile(session.GetPostOfficeHandle(), kDirectoryFile));
  KO_ASSIGN_OR_RETURN(List* const directory, session.DirectoryHandle());
  KO_ASSIGN_OR_RETURN(std::string own_name, HomePostOfficeName(session));
  return RecipientCopier(target, *record, *directory, std::move(own_name)).Copy(source, kind);
}

}  // namespace ko
