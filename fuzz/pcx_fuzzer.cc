// Reads the input as a fax item that holds PCX run-length data.
#include "stored_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ko::test::ReadStoredImage({data, size}, /*encoding=*/1);
  return 0;
}
