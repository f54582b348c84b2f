// Creates a post office, logs in as its administrator, adds three users and lists the directory.
//
//   first_post_office TEMPLATE_DIRECTORY NEW_DIRECTORY

#include <stdio.h>

#include "setup.h"

static void AddUser(KoHandle directory, const char* name, const char* password) {
  Check(KoDirCreate(directory, name, KO_LETTER_USER, NULL, NULL, password), "add a user");
}

int main(int argc, char** argv) {
  const char* post_office = CreatePostOffice(argc, argv);
  KoHandle session = LogIn(post_office, POST_OFFICE, ADMINISTRATOR_PASSWORD);

  KoHandle directory = Open(session, NULL, KO_TYPE_DIRECTORY);
  AddUser(directory, "Smith, Ann", "Apricot1");
  AddUser(directory, "Young, Cat", "Cherry22");
  AddUser(directory, "Jones, Bob", "Bramble3");

  printf("%s has %lu entries:\n", POST_OFFICE, (unsigned long)KoCount(directory));
  for (uint32_t id = KoFirst(directory); id != 0; id = KoNext(directory)) {
    printf("  %s\n", GetText(directory, KO_ATTR_NAME).text);
  }

  KoClose(directory);
  LogOut(session);
  return 0;
}
