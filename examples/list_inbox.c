// list_inbox POST_OFFICE_DIRECTORY USER PASSWORD
#include <ko/ko.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  KoRegisterApp("list_inbox", 1);
  KoHandle session = KoOpenSession(argv[1]);
  if (KoLoginSession(session, argv[2], argv[3]) != KO_OK) {
    KoCloseSession(session);
    return 1;
  }

  KoHandle summary = KoOpen(session, NULL, KO_TYPE_FOLDER_SUMMARY);  // stands on the inbox
  KoHandle inbox = KoOpen(session, summary, KO_TYPE_MESSAGES);
  for (uint32_t id = KoFirst(inbox); id != 0; id = KoNext(inbox)) {
    char sender[512], subject[512];
    if (KoGetAttribute(inbox, KO_ATTR_SENDER, sender) == KO_OK &&
        KoGetAttribute(inbox, KO_ATTR_SUBJECT, subject) == KO_OK) {
      printf("%s: %s\n", sender, subject);
    }
  }

  KoClose(inbox);
  KoClose(summary);
  KoLogoutSession(session);
  KoCloseSession(session);
  return 0;
}
