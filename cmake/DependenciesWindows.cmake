# Third-party libraries of the Windows build: all from the prefix scripts/windows.sh
# builds (ENVCAT_WINDOWS_PREFIX, given by the toolchain file cmake/mingw-w64.cmake).
if(NOT ENVCAT_WINDOWS_PREFIX)
    message(FATAL_ERROR "the Windows build needs ENVCAT_WINDOWS_PREFIX (scripts/windows.sh deps)")
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

# SOCI's Windows libraries carry the ABI version in their names.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
find_library(SOCI_CORE_LIBRARY NAMES soci_core_4_0 soci_core REQUIRED)
find_library(SOCI_SQLITE3_LIBRARY NAMES soci_sqlite3_4_0 soci_sqlite3 REQUIRED)
find_library(SOCI_POSTGRESQL_LIBRARY NAMES soci_postgresql_4_0 soci_postgresql REQUIRED)
find_library(PQ_LIBRARY NAMES pq libpq REQUIRED)
add_library(envcat_soci INTERFACE)
target_include_directories(envcat_soci INTERFACE ${SOCI_INCLUDE_DIR})
target_link_libraries(envcat_soci INTERFACE
    ${SOCI_SQLITE3_LIBRARY} ${SOCI_POSTGRESQL_LIBRARY} ${SOCI_CORE_LIBRARY}
    PkgConfig::SQLITE3 ${PQ_LIBRARY} ws2_32)

# Header only; Debian's own CMake config would add the build machine's /usr/include.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE ${ENVCAT_WINDOWS_PREFIX}/include)

pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png cairo-pdf)
pkg_check_modules(SHEETFONT REQUIRED IMPORTED_TARGET harfbuzz-subset cairo-ft freetype2 fontconfig)

if(ENVCAT_BUILD_GUI)
    set(wxWidgets_CONFIG_EXECUTABLE ${ENVCAT_WINDOWS_PREFIX}/bin/wx-config)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base xrc propgrid html adv xml)
    include(${wxWidgets_USE_FILE})
endif()

if(ENVCAT_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()

# Every target: the Windows headers without their min/max macros and rarely used parts,
# the wide-character API by default, M_PI, localtime_r from MinGW's time.h, and its C99
# printf (%zu, and numbers written as on Linux).
target_compile_definitions(envcat_options INTERFACE
    WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _USE_MATH_DEFINES
    _POSIX_THREAD_SAFE_FUNCTIONS=200112L __USE_MINGW_ANSI_STDIO=1)
