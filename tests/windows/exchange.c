// One side of the exchange between the Windows library and the Linux one. The same program is built
// for both, and does the deeds on its command line in their order:
//
//   create TEMPLATE OFFICE   makes a post office with a user, a message and an archive
//   visit OFFICE             finds all that as it should be
//   send OFFICE              sends the user a fixed number of messages
//   compete OFFICE           sends him messages for as long as another process is at "send"
//   count OFFICE             finds each message of those two once, and in its order

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "setup.h"

// In code page 437. The name and the password are typed with their accents in the other case.
#define USER "M\x81ller, Ren\x82"
#define USER_AS_TYPED "REN\x90 M\x9ALLER"
#define PASSWORD "D\x82j\x84"
#define PASSWORD_AS_TYPED "d\x90J\x8E"

enum { kAttachmentSize = 70001, kSentMessages = 30 };

static void Require(int holds, const char* what) { Check(holds ? KO_OK : KO_ERR_FAILED, what); }

static unsigned char AttachmentByte(uint32_t offset) {
  return (unsigned char)(offset * offset >> 3);
}

static Text Named(const char* start, const char* end) {
  Text name;
  snprintf(name.text, sizeof name.text, "%s%s", start, end);
  return name;
}

static void SendToUser(KoHandle session, const char* subject, uint32_t attachment_size) {
  KoHandle message = Open(session, NULL, KO_TYPE_MESSAGES);
  KoHandle directory = Open(session, NULL, KO_TYPE_DIRECTORY);
  KoHandle recipients = Open(session, message, KO_TYPE_RECIPIENTS);
  KoHandle items = Open(session, message, KO_TYPE_ITEMS);
  Check(KoSetAttribute(message, KO_ATTR_SUBJECT, subject), "set the subject");
  Require(KoMatch(directory, KO_ATTR_NAME, USER, KO_MATCH_EXACT) != 0, "find the user");
  Check(KoAdd(recipients, directory, KO_RECIPIENT_TO, NULL), "address a message");

  static unsigned char bytes[kAttachmentSize];
  for (uint32_t i = 0; i < attachment_size; ++i) bytes[i] = AttachmentByte(i);
  Check(KoCreate(items, "data.bin"), "add an item");
  KoHandle item = KoItemOpen(items, KO_FORMAT_FILE, KO_ITEM_WRITE);
  KoItemWrite(item, bytes, attachment_size);
  Check(KoItemClose(item), "write an item");
  Check(KoSend(message), "send");
  KoClose(items);
  KoClose(recipients);
  KoClose(directory);
  KoClose(message);
}

static void RequireAttachment(KoHandle session, KoHandle message, uint32_t size) {
  static unsigned char bytes[kAttachmentSize + 1];
  KoHandle items = Open(session, message, KO_TYPE_ITEMS);
  KoHandle item = KoItemOpen(items, KO_FORMAT_FILE, KO_ITEM_READ);
  Require(KoItemRead(item, bytes, sizeof bytes) == size, "read an attachment whole");
  for (uint32_t i = 0; i < size; ++i) Require(bytes[i] == AttachmentByte(i), "read the same bytes");
  KoItemClose(item);
  KoClose(items);
}

// Calls `deed` with the user's inbox.
static void AsUser(const char* office, void (*deed)(KoHandle, KoHandle, const char*)) {
  KoHandle session = LogIn(office, USER_AS_TYPED, PASSWORD_AS_TYPED);
  KoHandle summary = Open(session, NULL, KO_TYPE_FOLDER_SUMMARY);
  KoHandle inbox = Open(session, summary, KO_TYPE_MESSAGES);
  deed(session, inbox, office);
  KoClose(inbox);
  KoClose(summary);
  LogOut(session);
}

static void Archive(KoHandle session, KoHandle inbox, const char* office) {
  KoHandle archive = KoOpen(session, Named(office, ".archive").text, KO_TYPE_ARCHIVE);
  Check(KoAdd(archive, inbox, KO_POSITION_COPY, NULL), "append to an archive");
  KoClose(archive);
}

static void Create(char** paths) {
  const char* office = CreatePostOffice(3, paths);
  KoHandle session = LogIn(office, POST_OFFICE, ADMINISTRATOR_PASSWORD);
  KoHandle directory = Open(session, NULL, KO_TYPE_DIRECTORY);
  Check(KoDirCreate(directory, USER, KO_LETTER_USER, NULL, NULL, PASSWORD), "add the user");
  KoClose(directory);
  SendToUser(session, "Welcome", kAttachmentSize);
  LogOut(session);
  AsUser(office, Archive);
}

static void Visit(KoHandle session, KoHandle inbox, const char* office) {
  KoHandle archive = KoOpen(session, Named(office, ".archive").text, KO_TYPE_ARCHIVE);
  KoHandle lists[] = {inbox, archive};
  for (int i = 0; i < 2; ++i) {
    KoHandle recipients = Open(session, lists[i], KO_TYPE_RECIPIENTS);
    Require(strcmp(GetText(recipients, KO_ATTR_NAME).text, "Ren\x82 M\x81ller") == 0,
            "read a name");
    KoClose(recipients);
    RequireAttachment(session, lists[i], kAttachmentSize);
  }
  KoClose(archive);
  KoHandle other = KoOpenSession(office);
  Require(KoLoginSession(other, USER, "Deja") == KO_ERR_WRONG_PASSWORD, "refuse a wrong password");
  KoCloseSession(other);
}

// The two senders tell each other and the counter how far they are through files, each with a
// number.
static void Note(const char* office, const char* name, int number) {
  FILE* file = fopen(Named(office, name).text, "w");
  Require(file != NULL && fprintf(file, "%d", number) > 0 && fclose(file) == 0, "write a note");
}

static int Noted(const char* office, const char* name) {
  int number = 0;
  FILE* file = fopen(Named(office, name).text, "r");
  if (file == NULL) return 0;
  if (fscanf(file, "%d", &number) != 1) number = 0;
  fclose(file);
  return number;
}

static void SendNumbered(KoHandle session, char sender, int number) {
  Text subject;
  snprintf(subject.text, sizeof subject.text, "%c%d", sender, number);
  SendToUser(session, subject.text, 1000);
}

static void Send(const char* office) {
  KoHandle session = LogIn(office, POST_OFFICE, ADMINISTRATOR_PASSWORD);
  Note(office, ".started", 1);
  for (int number = 0; number < kSentMessages; ++number) SendNumbered(session, 'S', number);
  Note(office, ".ended", 1);
  LogOut(session);
}

static void Compete(const char* office) {
  KoHandle session = LogIn(office, POST_OFFICE, ADMINISTRATOR_PASSWORD);
  int sent = 0;
  while (!Noted(office, ".ended")) SendNumbered(session, 'C', sent++);
  Note(office, ".competed", sent);
  LogOut(session);
}

static void Count(KoHandle session, KoHandle inbox, const char* office) {
  int sent = 0, competed = 0, turns = 0;
  char last = 0;
  while (KoNext(inbox) != 0) {
    const Text subject = GetText(inbox, KO_ATTR_SUBJECT);
    int* next = subject.text[0] == 'S' ? &sent : &competed;
    Require(atoi(subject.text + 1) == (*next)++, "find the messages in their order");
    RequireAttachment(session, inbox, 1000);
    turns += subject.text[0] != last;
    last = subject.text[0];
  }
  Require(sent == kSentMessages && competed == Noted(office, ".competed"), "find all messages");
  Require(turns > 3, "see the two senders take turns");
  printf("%d and %d messages arrived, in %d turns\n", sent, competed, turns);
}

int main(int argc, char** argv) {
  KoRegisterApp("Exchange", 1);
  for (int i = 1; i + 1 < argc; i += 2) {
    if (strcmp(argv[i], "create") == 0) {
      Create(argv + i++);
    } else if (strcmp(argv[i], "send") == 0) {
      Send(argv[i + 1]);
    } else if (strcmp(argv[i], "compete") == 0) {
      Compete(argv[i + 1]);
    } else {
      AsUser(argv[i + 1], strcmp(argv[i], "visit") == 0 ? Visit : Count);
    }
  }
  return 0;
}
