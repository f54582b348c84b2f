// What the examples share: making a post office, getting in and out of it, and giving up on errors.
#ifndef KO_EXAMPLES_SETUP_H_
#define KO_EXAMPLES_SETUP_H_

#include <ko/ko.h>

// A post office's name is also the login name of its administrator.
#define POST_OFFICE "Head Office"
#define ADMINISTRATOR_PASSWORD "Keeper7"

// Ends the program with "Could not <what>" unless `error` is KO_OK.
void Check(KoError error, const char* what);

// Takes the template's directory and that of the new post office from the command line.
const char* CreatePostOffice(int argc, char** argv);

KoHandle LogIn(const char* post_office, const char* name, const char* password);
void LogOut(KoHandle session);

// KoOpen, checked.
KoHandle Open(KoHandle session, KoHandle parent, uint32_t type);

// An attribute of the item on which a list stands. A text comes back by value, and so needs no
// care.
typedef struct {
  char text[256];
} Text;
Text GetText(KoHandle list, uint32_t attribute);
uint32_t GetU32(KoHandle list, uint32_t attribute);
uint16_t GetU16(KoHandle list, uint32_t attribute);

#endif  // KO_EXAMPLES_SETUP_H_
