# The key that enciphers key pages and scrambles names. Every program that shares a post office
# must be built with the same one.
string(CONCAT ko_default_key
  02406ba2e4b83de546f103ec8cdfca1f158708c5f39b40a651ad84e4c55e68e8
  8c4d55d43c1ca1b281f70051ba6d943b8ab1f1626cd99fe9917575932351a941
  760be11d16612dc57fd1acb64e44f95eb11af7fb0c85f19fb23c421b4eb06af1)
set(KO_BUILT_IN_KEY ${ko_default_key} CACHE STRING "The built-in key: 192 hexadecimal digits")

string(LENGTH "${KO_BUILT_IN_KEY}" ko_key_digits)
if(NOT ko_key_digits EQUAL 192 OR NOT KO_BUILT_IN_KEY MATCHES "^[0-9a-fA-F]+$")
  message(FATAL_ERROR "KO_BUILT_IN_KEY must be 192 hexadecimal digits")
endif()

# It goes into a header, so that it shows in no command line and no build log.
string(REGEX REPLACE "(..)" "0x\\1, " ko_key_bytes ${KO_BUILT_IN_KEY})
set(KO_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${KO_GENERATED_DIR}/built_in_key_bytes.h
     CONTENT "#pragma once\n#define KO_BUILT_IN_KEY_BYTES @ko_key_bytes@\n" @ONLY)

# Some known answers of the tests hold for the default key only.
string(COMPARE EQUAL ${KO_BUILT_IN_KEY} ${ko_default_key} KO_BUILT_IN_KEY_IS_DEFAULT)
