# A toolchain file: builds for Windows with Debian's MinGW. KO_WINDOWS_CPU is i686 or x86_64.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KO_WINDOWS_CPU)
set(CMAKE_SYSTEM_PROCESSOR ${KO_WINDOWS_CPU})
set(CMAKE_C_COMPILER ${KO_WINDOWS_CPU}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${KO_WINDOWS_CPU}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${KO_WINDOWS_CPU}-w64-mingw32-windres)

# The compiler's runtime goes into each file, which then needs only the system's libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)

# Every processor that runs a supported 32-bit Windows has SSE2, and the shuffle of stored bytes
# moves them in its vectors.
if(KO_WINDOWS_CPU STREQUAL "i686")
  set(CMAKE_C_FLAGS_INIT -msse2)
  set(CMAKE_CXX_FLAGS_INIT -msse2)
endif()
