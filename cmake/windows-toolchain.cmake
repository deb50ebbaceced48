# Cross-building Pelgrane for 64-bit Windows with Debian's MinGW-w64 (POSIX threads flavour),
# against the libraries scripts/windows-deps.sh builds. Programs built here run on this machine
# under Wine, which CTest uses as the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PELGRANE_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PELGRANE_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PELGRANE_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PELGRANE_MINGW_TRIPLE}-windres)

# The dependency prefix is keyed by the dependency script's content (and its OpenCC build list);
# the script names it.
if(NOT PELGRANE_WINDOWS_DEPS)
  if(DEFINED ENV{PELGRANE_WINDOWS_DEPS})
    set(PELGRANE_WINDOWS_DEPS "$ENV{PELGRANE_WINDOWS_DEPS}")
  else()
    execute_process(COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/windows-deps.sh --prefix
                    OUTPUT_VARIABLE PELGRANE_WINDOWS_DEPS OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
endif()
set(PELGRANE_WINDOWS_DEPS "${PELGRANE_WINDOWS_DEPS}" CACHE PATH "Prefix of the cross-built Windows libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PELGRANE_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${PELGRANE_WINDOWS_DEPS} /usr/${PELGRANE_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${PELGRANE_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Test programs run under Wine through a wrapper that puts the DLLs they need on WINEPATH.
find_program(PELGRANE_WINE64 wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(PELGRANE_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
endif()
