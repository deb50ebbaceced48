# Libraries of the Windows build, cross-built into ${PELGRANE_WINDOWS_DEPS}. Header-only ones
# (Boost 1.81, whose Regex, JSON and Beast need no library here; cpp-httplib; CLI11) come as plain include folders.
# Windows resources (icon, version) are compiled by windres.
enable_language(RC)
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL CONFIG REQUIRED)
pkg_check_modules(OPENCC REQUIRED IMPORTED_TARGET opencc)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)

add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${PELGRANE_WINDOWS_DEPS}/include)
add_library(Boost::regex INTERFACE IMPORTED)
target_link_libraries(Boost::regex INTERFACE Boost::headers)

if(PELGRANE_TESTS OR PELGRANE_BENCH)
  find_package(GTest REQUIRED)
  # Header-only here: scripts/build-windows.sh puts the whole header from Debian's source in the prefix.
  add_library(PkgConfig::HTTPLIB INTERFACE IMPORTED)
  target_include_directories(PkgConfig::HTTPLIB SYSTEM INTERFACE ${PELGRANE_WINDOWS_DEPS}/include)
  target_compile_definitions(PkgConfig::HTTPLIB INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT CPPHTTPLIB_ZLIB_SUPPORT)
  target_link_libraries(PkgConfig::HTTPLIB INTERFACE OpenSSL::SSL OpenSSL::Crypto ZLIB::ZLIB ws2_32 crypt32)
endif()
if(PELGRANE_BENCH)
  message(FATAL_ERROR "The benchmarks are not part of the Windows build: configure with -DPELGRANE_BENCH=OFF")
endif()
if(PELGRANE_GUI)
  find_package(Qt6 COMPONENTS Widgets Test)
  if(NOT Qt6_FOUND)
    message(STATUS "Qt 6 for Windows is not in ${PELGRANE_WINDOWS_DEPS} yet: the window is left out")
    set(PELGRANE_GUI OFF)
  endif()
endif()

# The traditional → simplified dictionaries, architecture-independent, from Debian's
# libopencc-data: every Windows program that converts text finds them in opencc/ beside itself.
set(PELGRANE_OPENCC_DATA_FILES /usr/share/opencc/t2s.json /usr/share/opencc/TSPhrases.ocd2
                               /usr/share/opencc/TSCharacters.ocd2)
function(pelgrane_ship_conversion_data target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/opencc
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PELGRANE_OPENCC_DATA_FILES} $<TARGET_FILE_DIR:${target}>/opencc
    VERBATIM)
endfunction()

# The icon and version resource of a Windows program (packaging/pelgrane.ico, made from the SVG by
# scripts/make-icon.sh).
function(pelgrane_program_resources target description)
  set(PELGRANE_ICON_FILE ${PROJECT_SOURCE_DIR}/packaging/pelgrane.ico)
  set(PELGRANE_PROGRAM_DESCRIPTION "${description}")
  set(PELGRANE_PROGRAM_FILE ${target}.exe)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/pelgrane.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
