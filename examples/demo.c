// A morning at a new post office: Ann sends the figures, Bob reads, answers and files them, and Ann
// reads his answer. Each has a session of their own, as they would on machines of their own.
//
//   demo TEMPLATE_DIRECTORY NEW_DIRECTORY

#include <stdio.h>
#include <string.h>

#include "setup.h"

typedef struct {
  const char* name;
  const char* password;
} User;

static const User kAnn = {"Smith, Ann", "Apricot1"};
static const User kBob = {"Jones, Bob", "Bramble3"};
static const User kCat = {"Young, Cat", "Cherry22"};

// Writing.

static void Address(KoHandle session, KoHandle message, const char* name, uint32_t kind) {
  KoHandle directory = Open(session, NULL, KO_TYPE_DIRECTORY);
  KoHandle recipients = Open(session, message, KO_TYPE_RECIPIENTS);
  if (KoMatch(directory, KO_ATTR_NAME, name, KO_MATCH_EXACT) == 0) {
    Check(KO_ERR_NO_SUCH_USER, "find a recipient");
  }
  Check(KoAdd(recipients, directory, kind, NULL), "add a recipient");
  KoClose(recipients);
  KoClose(directory);
}

static void Attach(KoHandle session, KoHandle message, const char* title, uint32_t format,
                   const char* content) {
  KoHandle items = Open(session, message, KO_TYPE_ITEMS);
  Check(KoCreate(items, title), "add an item");
  KoHandle item = KoItemOpen(items, format, KO_ITEM_WRITE);
  if (item == NULL) Check(KoGetLastError(items), "open an item");
  KoItemWrite(item, content, (uint32_t)strlen(content));
  Check(KoItemClose(item), "write an item");  // a short write shows here too
  KoClose(items);
}

// Reading.

static void PrintRecipients(KoHandle message, const char* label, uint32_t kinds) {
  KoHandle recipients = KoOpenRecips(message, kinds);
  for (uint32_t id = KoFirst(recipients); id != 0; id = KoNext(recipients)) {
    printf("  | %-9s%s\n", label, GetText(recipients, KO_ATTR_NAME).text);
  }
  KoClose(recipients);
}

static void PrintItem(KoHandle items) {
  const int is_text = GetU16(items, KO_ATTR_ITEM_CLASS) == KO_CLASS_TEXT;
  KoHandle item = KoItemOpen(items, is_text ? KO_FORMAT_TEXT : KO_FORMAT_FILE, KO_ITEM_READ);
  if (item == NULL) Check(KoGetLastError(items), "open an item");

  printf("  |\n");
  if (!is_text) {
    printf("  | Attached: %s, %lu bytes\n", GetText(items, KO_ATTR_NAME).text,
           (unsigned long)GetU32(items, KO_ATTR_ITEM_SIZE));
  }
  char block[512];
  char previous = '\n';
  for (uint32_t count; (count = KoItemRead(item, block, sizeof block)) != 0;) {
    for (uint32_t i = 0; i < count; previous = block[i++]) {
      if (previous == '\n') printf(is_text ? "  | " : "  |   ");
      putchar(block[i]);
    }
  }
  Check(KoGetLastError(item), "read an item");
  KoItemClose(item);
}

static void ReadMessage(KoHandle session, KoHandle message) {
  printf("  | From:    %s\n", GetText(message, KO_ATTR_SENDER).text);
  PrintRecipients(message, "To:", KO_RECIPIENTS_TO);
  PrintRecipients(message, "Cc:", KO_RECIPIENTS_CC);
  printf("  | Subject: %s\n", GetText(message, KO_ATTR_SUBJECT).text);

  KoHandle items = Open(session, message, KO_TYPE_ITEMS);
  for (uint32_t id = KoFirst(items); id != 0; id = KoNext(items)) PrintItem(items);
  KoClose(items);

  const uint16_t read = 1;
  Check(KoSetAttribute(message, KO_ATTR_MESSAGE_FLAGS, &read), "mark a message read");
}

static void PrintMessageList(KoHandle messages) {
  for (uint32_t id = KoFirst(messages); id != 0; id = KoNext(messages)) {
    const int is_read = GetU16(messages, KO_ATTR_MESSAGE_FLAGS) & KO_MESSAGE_READ;
    printf("  %-5s%-12s%s\n", is_read ? "" : "new", GetText(messages, KO_ATTR_SENDER).text,
           GetText(messages, KO_ATTR_SUBJECT).text);
  }
}

// Answering and filing.

static void Reply(KoHandle session, KoHandle message, const char* text) {
  KoHandle reply = Open(session, NULL, KO_TYPE_REPLY);
  Check(KoAdd(reply, message, KO_REPLY_TO_SENDER, NULL), "address the reply");
  Check(KoAdd(reply, message, KO_REPLY_SUBJECT, NULL), "give the reply its subject");
  Attach(session, reply, "Text", KO_FORMAT_TEXT, text);
  Check(KoSend(reply), "send the reply");
  KoClose(reply);
}

static void MoveToNewFolder(KoHandle session, KoHandle message, const char* name) {
  KoHandle folders = Open(session, NULL, KO_TYPE_FOLDERS);
  Check(KoCreate(folders, name), "create a folder");
  KoHandle folder = Open(session, folders, KO_TYPE_MESSAGES);
  Check(KoMove(folder, message, KO_POSITION_COPY, NULL), "move a message");
  PrintMessageList(folder);
  KoClose(folder);
  KoClose(folders);
}

// The story.

static void AdministratorAddsUsers(const char* post_office) {
  KoHandle session = LogIn(post_office, POST_OFFICE, ADMINISTRATOR_PASSWORD);
  KoHandle directory = Open(session, NULL, KO_TYPE_DIRECTORY);
  puts("\nIts administrator adds three users.");
  const User users[] = {kAnn, kBob, kCat};
  for (size_t i = 0; i < sizeof users / sizeof users[0]; ++i) {
    Check(KoDirCreate(directory, users[i].name, KO_LETTER_USER, NULL, NULL, users[i].password),
          "add a user");
    printf("  %-12s(password %s)\n", users[i].name, users[i].password);
  }
  KoClose(directory);
  LogOut(session);
}

static void AnnSendsTheFigures(const char* post_office) {
  KoHandle session = LogIn(post_office, kAnn.name, kAnn.password);
  KoHandle message = Open(session, NULL, KO_TYPE_MESSAGES);
  Check(KoSetAttribute(message, KO_ATTR_SUBJECT, "Figures for the spring"), "set the subject");
  Address(session, message, kBob.name, KO_RECIPIENT_TO);
  Address(session, message, kCat.name, KO_RECIPIENT_CC);
  Attach(session, message, "Text", KO_FORMAT_TEXT,
         "Bob,\nhere are the figures. Does May look right to you?\nAnn\n");
  Attach(session, message, "spring.csv", KO_FORMAT_FILE,
         "month,parcels\nMarch,412\nApril,468\nMay,5310\n");
  Check(KoSend(message), "send the message");
  puts("\nAnn writes to Bob, with a copy to Cat. The message is stored once for all three.");
  KoClose(message);
  LogOut(session);
}

static void BobReadsAndAnswers(const char* post_office) {
  KoHandle session = LogIn(post_office, kBob.name, kBob.password);
  KoHandle summary = Open(session, NULL, KO_TYPE_FOLDER_SUMMARY);  // stands on the inbox
  KoHandle inbox = Open(session, summary, KO_TYPE_MESSAGES);
  puts("\nBob looks into his inbox,");
  PrintMessageList(inbox);

  puts("\nreads the message,");
  KoFirst(inbox);
  ReadMessage(session, inbox);

  puts("\nanswers it, and moves it to a new folder, \"Reports\".");
  Reply(session, inbox, "Ann,\nMay has a nought too many. The rest is fine.\nBob\n");
  MoveToNewFolder(session, inbox, "Reports");
  KoClose(inbox);
  KoClose(summary);
  LogOut(session);
}

static void AnnReadsTheReply(const char* post_office) {
  KoHandle session = LogIn(post_office, kAnn.name, kAnn.password);
  KoHandle summary = Open(session, NULL, KO_TYPE_FOLDER_SUMMARY);
  KoHandle inbox = Open(session, summary, KO_TYPE_MESSAGES);
  puts("\nAnn finds his reply.");
  ReadMessage(session, inbox);
  KoClose(inbox);
  KoClose(summary);
  LogOut(session);
}

int main(int argc, char** argv) {
  const char* post_office = CreatePostOffice(argc, argv);
  printf("The post office \"%s\" opens in %s.\n", POST_OFFICE, post_office);
  AdministratorAddsUsers(post_office);
  AnnSendsTheFigures(post_office);
  BobReadsAndAnswers(post_office);
  AnnReadsTheReply(post_office);
  return 0;
}
