// Reads the input as a fax item that holds G3 fax data.
#include "stored_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ko::test::ReadStoredImage({data, size}, /*encoding=*/3);
  return 0;
}
