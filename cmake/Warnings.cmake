# Common compile options for every envcat target.
add_library(envcat_options INTERFACE)
target_compile_options(envcat_options INTERFACE -Wall -Wextra -Wshadow)
# g++ 12 reports false "may be used uninitialized" warnings for std::variant holding
# a std::string built from an initializer list (GCC bug 105562 and relatives).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(envcat_options INTERFACE -Wno-maybe-uninitialized)
endif()
if(ENVCAT_WERROR)
    target_compile_options(envcat_options INTERFACE -Werror)
endif()
# Debian 12's hardening flags (dpkg-buildflags with hardening=+all; PIE is the
# compiler's default): the strong stack protector, checked format strings, fortified
# libc calls where the build optimises, and read-only relocations bound at load
# (bindnow). The sanitizers bring their own checks and do not mix with fortified calls.
target_compile_options(envcat_options INTERFACE -fstack-protector-strong -Wformat
    -Werror=format-security)
if(WIN32)
    # MinGW's stack protector and fortified calls are in libssp; our own objects carry
    # the exports of envcat.dll (records/EnvcatApi.h).
    target_link_options(envcat_options INTERFACE -fstack-protector-strong)
    target_compile_definitions(envcat_options INTERFACE ENVCAT_BUILDING)
else()
    target_link_options(envcat_options INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
if(NOT ENVCAT_SANITIZE)
    target_compile_definitions(envcat_options INTERFACE
        $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
endif()
if(ENVCAT_SANITIZE)
    target_compile_options(envcat_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
        # SOCI's classes carry no exported type information for UBSan's vptr check.
        -fno-sanitize=vptr)
    target_link_options(envcat_options INTERFACE -fsanitize=address,undefined)
endif()

# envcat_add_test(name SOURCES ... DEPS ... LABELS ... [ENGINES sqlite postgresql] [GUI]
#                 [SHARDS n])
# One GoogleTest binary per module. With ENGINES the binary runs once per engine
# (ENVCAT_TEST_ENGINE set), labelled "db" for SQLite and "pg" for PostgreSQL.
# With SHARDS the binary's tests are split over n ctest entries name_1 … name_n
# (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), which ctest runs in
# parallel; each GUI process starts its own Xvfb.
# Suites without a window may still draw sections (cairo, fontconfig), in process or in
# the envcat they run; print_suppressions=0 because the CLI suite compares the
# programs' stderr line by line.
# Tests never read the machine's system-wide settings (/etc/envcat/envcat.ini): a test
# that needs one names its own.
set(ENVCAT_TEST_NO_SYSTEM_SETTINGS "ENVCAT_SYSTEM_CONFIG=${PROJECT_BINARY_DIR}/no-system-settings.ini")
set(ENVCAT_TEST_LSAN
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/cairo-lsan.supp:print_suppressions=0"
    "${ENVCAT_TEST_NO_SYSTEM_SETTINGS}")
# Programs that load wx and GTK: their process-lifetime allocations.
set(ENVCAT_GUI_LSAN "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/gui/lsan.supp"
    "${ENVCAT_TEST_NO_SYSTEM_SETTINGS}")

function(envcat_add_test name)
    cmake_parse_arguments(ARG "GUI" "SHARDS" "SOURCES;DEPS;LABELS;ENGINES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE envcat_options ${ARG_DEPS} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE envcat_options ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    endif()
    if(ARG_ENGINES)
        foreach(engine IN LISTS ARG_ENGINES)
            if(engine STREQUAL "sqlite")
                set(label db)
            else()
                set(label pg)
            endif()
            add_test(NAME ${name}_${engine} COMMAND ${name})
            set_tests_properties(${name}_${engine} PROPERTIES
                LABELS "${label};${ARG_LABELS}"
                ENVIRONMENT "ENVCAT_TEST_ENGINE=${engine};${ENVCAT_TEST_LSAN}")
        endforeach()
    else()
        if(ARG_GUI)
            set(env ${ENVCAT_GUI_LSAN})
        else()
            set(env ${ENVCAT_TEST_LSAN})
        endif()
        if(ARG_SHARDS)
            foreach(shard RANGE 1 ${ARG_SHARDS})
                math(EXPR index "${shard} - 1")
                add_test(NAME ${name}_${shard} COMMAND ${name})
                set_tests_properties(${name}_${shard} PROPERTIES LABELS "${ARG_LABELS}"
                    ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index};${env}")
            endforeach()
        else()
            add_test(NAME ${name} COMMAND ${name})
            set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "${env}")
        endif()
    endif()
endfunction()

# envcat_add_bench(name SOURCES ... DEPS ...)
function(envcat_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE envcat_options ${ARG_DEPS} benchmark::benchmark_main)
endfunction()
