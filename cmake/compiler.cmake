# Language levels, warnings and sanitizers, the same for every target.

set(CMAKE_C_STANDARD 99)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# The layers end up in one shared library, which shows nothing but its calls.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# Tables and option structs name only the members that differ from their defaults.
add_compile_options(-Wall -Wextra -Wconversion -Wno-missing-field-initializers)

# When it optimises, GCC 12 sees faults inside std::optional and std::string that are not there;
# across the whole library at link time, also in a search of a string for a character.
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  set(KO_FALSE_ALARMS -Wno-maybe-uninitialized -Wno-restrict -Wno-stringop-overread)
  add_compile_options("$<$<CONFIG:Release>:${KO_FALSE_ALARMS}>")
  add_link_options("$<$<CONFIG:Release>:${KO_FALSE_ALARMS}>")
endif()

if(KO_SANITIZERS)
  add_compile_options(-fsanitize=${KO_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${KO_SANITIZERS})
endif()

# The directory, in src/platform/ and in tests/support/, that has the system calls.
if(WIN32)
  set(KO_SYSTEM_DIR win32)
else()
  set(KO_SYSTEM_DIR posix)
endif()

find_program(KO_CCACHE ccache)
if(KO_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KO_CCACHE})
endif()
