#include "setup.h"

#include <stdio.h>
#include <stdlib.h>

#define COUNT_OF(array) ((uint16_t)(sizeof(array) / sizeof((array)[0])))

// This program, as the post office's version table knows it.
static const KoClientInfo kClient = {
    .program = 1, .platform = 103, .major = 8, .revision = 3, .release = 1, .build = 33};

void Check(KoError error, const char* what) {
  if (error == KO_OK) return;
  fprintf(stderr, "Could not %s: error %d (see ko/errors.h)\n", what, error);
  exit(EXIT_FAILURE);
}

const char* CreatePostOffice(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "Usage: %s TEMPLATE_DIRECTORY NEW_DIRECTORY\n", argv[0]);
    exit(EXIT_FAILURE);
  }
  const uint32_t code_page = 437;
  const KoOption options[] = {
      {KO_OPT_APPLICATION_NAME, "Example"},
      {KO_OPT_CLIENT_INFO, &kClient},
      {KO_OPT_TEMPLATE_DIRECTORY, argv[1]},
      {KO_OPT_NEW_DIRECTORY, argv[2]},
      {KO_OPT_LANGUAGE, "en"},
      {KO_OPT_CODE_PAGE, &code_page},
      {KO_OPT_INBOX_NAME, "Inbox"},
      {KO_OPT_OUTBOX_NAME, "Outbox"},
      {KO_OPT_MESSAGE_LOG_NAME, "Message Log"},
      {KO_OPT_DRAFTS_NAME, "Drafts"},
      {KO_OPT_STATIONERY_NAME, "Stationery"},
      {KO_OPT_SESSION_LOG_NAME, "Session Log"},
      {KO_OPT_TRASH_NAME, "Trash"},
      {KO_OPT_USER_FOLDERS_NAME, "Folders"},
  };
  const KoError error =
      KoCreateLanPO(POST_OFFICE, ADMINISTRATOR_PASSWORD, options, COUNT_OF(options));
  Check(error, error == KO_ERR_DUPLICATE ? "create a post office where there is one already"
                                         : "create the post office");
  return argv[2];
}

KoHandle LogIn(const char* post_office, const char* name, const char* password) {
  const uint16_t yes = 1;
  const KoOption options[] = {
      {KO_OPT_APPLICATION_NAME, "Example"},
      {KO_OPT_CLIENT_INFO, &kClient},
      {KO_OPT_NO_EXTERNAL_PROGRAM, &yes},
  };
  KoError error;
  KoHandle session =
      KoOpenRegisteredSession(post_office, KO_SESSION_PLAIN, &error, options, COUNT_OF(options));
  Check(error, "open a session");
  Check(KoLoginSession(session, name, password), "log in");
  return session;
}

void LogOut(KoHandle session) {
  KoLogoutSession(session);
  KoCloseSession(session);
}

KoHandle Open(KoHandle session, KoHandle parent, uint32_t type) {
  KoHandle list = KoOpen(session, parent, type);
  if (list == NULL) Check(KoGetLastError(session), "open a list");
  return list;
}

Text GetText(KoHandle list, uint32_t attribute) {
  Text value;
  uint32_t size;
  Check(KoGetAttrSize(list, attribute, &size), "measure a text");
  if (size > sizeof value.text) Check((KoError)KO_ERR_TEXT_TOO_LONG, "read a text");
  Check(KoGetAttribute(list, attribute, value.text), "read a text");
  return value;
}

uint32_t GetU32(KoHandle list, uint32_t attribute) {
  uint32_t value;
  Check(KoGetAttribute(list, attribute, &value), "read a number");
  return value;
}

uint16_t GetU16(KoHandle list, uint32_t attribute) {
  uint16_t value;
  Check(KoGetAttribute(list, attribute, &value), "read a number");
  return value;
}
