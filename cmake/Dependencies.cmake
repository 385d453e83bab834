# Third-party libraries, all from Debian packages (see README); the Windows build's come
# from the prefix scripts/windows.sh builds.
if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/DependenciesWindows.cmake)
    return()
endif()
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)

# SOCI ships neither a CMake config nor a pkg-config file on Debian 12.
find_path(SOCI_INCLUDE_DIR soci/soci.h REQUIRED)
find_library(SOCI_CORE_LIBRARY soci_core REQUIRED)
find_library(SOCI_SQLITE3_LIBRARY soci_sqlite3 REQUIRED)
find_library(SOCI_POSTGRESQL_LIBRARY soci_postgresql REQUIRED)
find_package(Boost REQUIRED)
find_package(PostgreSQL REQUIRED)
add_library(envcat_soci INTERFACE)
target_include_directories(envcat_soci INTERFACE ${SOCI_INCLUDE_DIR} ${PostgreSQL_INCLUDE_DIRS})
target_link_libraries(envcat_soci INTERFACE
    ${SOCI_SQLITE3_LIBRARY} ${SOCI_POSTGRESQL_LIBRARY} ${SOCI_CORE_LIBRARY}
    Boost::headers PkgConfig::SQLITE3 ${PostgreSQL_LIBRARIES})

# JSON for the command-line tool's input and --json output (nlohmann-json3-dev,
# header only): a parser made for the job instead of a hand-written one.
find_package(nlohmann_json 3 REQUIRED)

# Section drawings: one routine for PNG (image surface) and PDF (libcairo2-dev).
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-png cairo-pdf)
# The evaluation sheet's PDF cuts the CJK face down to its glyphs itself (libharfbuzz-dev;
# FreeType and fontconfig come with cairo's development files).
pkg_check_modules(SHEETFONT REQUIRED IMPORTED_TARGET harfbuzz-subset cairo-ft freetype2 fontconfig)

if(ENVCAT_BUILD_GUI)
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base xrc propgrid html adv xml)
    include(${wxWidgets_USE_FILE})
endif()

if(ENVCAT_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(ENVCAT_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
