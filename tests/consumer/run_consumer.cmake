# Builds and runs a program of another project against an installed envcat.
#   cmake -DPREFIX=... -DSOURCE=... -DWORK=... -DMODE=MODE [-DCXX_FLAGS=...]
#         [-DGENERATOR=...] -P run_consumer.cmake
# MODE:
#   find_package  consumer.cpp through find_package(envcat); the expected coefficients
#                 come from the installed envcat tool (evaluate --id)
#   pkg-config    the same program through pkg-config envcat
#   dlopen        dlopen_host.cpp through pkg-config envcat-hostlayer, loading
#                 libenvcat.so at run time
#   example-host  the -dev package's example wx host (share/doc/libenvcat-dev/examples/
#                 dlopen-host) built with its Makefile through pkg-config
#                 envcat-hostlayer, and started: every symbol resolves at load (-z now);
#                 without a display wx stops before the pick
#   headers       a program that refers to every function the installed headers
#                 declare without defining, free and member (header_addresses.py),
#                 linked and run
#   abi           the installed headers compiled with the other libstdc++ ABI must be
#                 refused with the ABI message
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{ENVCAT_CONFIG} "${WORK}/envcat.ini")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(uri "sqlite:${WORK}/catalog.db")
set(id 1)
separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")

find_library(library NAMES envcat PATHS "${PREFIX}" PATH_SUFFIXES lib lib64
    lib/x86_64-linux-gnu NO_DEFAULT_PATH NO_CACHE REQUIRED)
get_filename_component(libdir "${library}" DIRECTORY)
set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")

# pkg-config flags of a module, as a list.
function(pkg_flags module)
    find_program(PKG_CONFIG pkg-config REQUIRED)
    run(${PKG_CONFIG} ${ARGN} ${module})
    string(STRIP "${out}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    set(flags "${flags}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "find_package" OR MODE STREQUAL "pkg-config")
    run("${PREFIX}/bin/envcat" init --db "${uri}")
    run("${PREFIX}/bin/envcat" evaluate --id ${id} --db "${uri}" --json)
    string(JSON summer GET "${out}" summer_u)
    string(JSON winter GET "${out}" winter_u)
    string(JSON inner GET "${out}" inner_u)
endif()

if(MODE STREQUAL "find_package")
    # The package names no folder of the build that made it.
    file(GLOB package_files "${libdir}/cmake/envcat/*.cmake")
    foreach(f IN LISTS package_files)
        file(READ "${f}" text)
        foreach(tree IN ITEMS "${BUILD_TREE}" "${SOURCE_TREE}")
            if(tree AND text MATCHES "${tree}")
                message(FATAL_ERROR "${f} names ${tree}")
            endif()
        endforeach()
    endforeach()
    set(args -S "${SOURCE}" -B "${WORK}/build" "-DCMAKE_PREFIX_PATH=${PREFIX}"
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
    if(GENERATOR)
        list(APPEND args -G "${GENERATOR}")
    endif()
    run(${CMAKE_COMMAND} ${args})
    run(${CMAKE_COMMAND} --build "${WORK}/build")
    run("${WORK}/build/consumer" "${uri}" ${id} ${summer} ${winter} ${inner})
elseif(MODE STREQUAL "pkg-config")
    pkg_flags(envcat --cflags --libs)
    run(c++ -std=c++17 ${extra} "${SOURCE}/consumer.cpp" -o "${WORK}/consumer" ${flags}
        "-Wl,-rpath,${libdir}")
    run("${WORK}/consumer" "${uri}" ${id} ${summer} ${winter} ${inner})
elseif(MODE STREQUAL "dlopen")
    pkg_flags(envcat-hostlayer --cflags --libs)
    run(c++ -std=c++17 ${extra} "${SOURCE}/dlopen_host.cpp" -o "${WORK}/dlopen_host" ${flags}
        "-Wl,-rpath,${libdir}")
    file(GLOB soname "${libdir}/libenvcat.so.*.*")
    list(FILTER soname EXCLUDE REGEX "\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    run("${WORK}/dlopen_host" "${soname}")
    if(NOT err MATCHES "^libenvcat: ShowTimberingDlg: [^\n]*\n$")
        message(FATAL_ERROR "expected one line from libenvcat on stderr, got:\n${err}")
    endif()
elseif(MODE STREQUAL "example-host")
    file(COPY "${PREFIX}/share/doc/libenvcat-dev/examples/dlopen-host/"
        DESTINATION "${WORK}/example")
    find_program(MAKE make REQUIRED)
    run(${MAKE} -C "${WORK}/example" "CXXFLAGS=${CXX_FLAGS}"
        "LDFLAGS=-Wl,-rpath,${libdir} -Wl,-z,now")
    execute_process(COMMAND env -u DISPLAY -u WAYLAND_DISPLAY "${WORK}/example/pick"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc EQUAL 0 OR err MATCHES "symbol lookup error|error while loading shared libraries"
       OR NOT err MATCHES "DISPLAY")
        message(FATAL_ERROR "the example host did not start as linked (${rc}):\n${err}")
    endif()
    set(out "the example host links with pkg-config envcat-hostlayer and loads")
elseif(MODE STREQUAL "headers")
    pkg_flags(envcat --cflags)
    find_program(PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
    run("${PYTHON}" "${SOURCE}/header_addresses.py" "${PREFIX}/include/envcat"
        "${WORK}/addresses.cpp" ${flags})
    pkg_flags(envcat --cflags --libs)
    run(c++ -std=c++17 ${extra} "${WORK}/addresses.cpp" -o "${WORK}/addresses" ${flags}
        "-Wl,-rpath,${libdir}")
    run("${WORK}/addresses")
elseif(MODE STREQUAL "abi")
    pkg_flags(envcat --cflags)
    file(WRITE "${WORK}/abi.cpp" "#include \"EntryFunctions.h\"\n")
    run(c++ -std=c++17 -fsyntax-only "${WORK}/abi.cpp" ${flags})
    execute_process(COMMAND c++ -std=c++17 -fsyntax-only -D_GLIBCXX_USE_CXX11_ABI=0
        "${WORK}/abi.cpp" ${flags} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(rc EQUAL 0 OR NOT err MATCHES "_GLIBCXX_USE_CXX11_ABI=1")
        message(FATAL_ERROR "the other ABI was not refused (${rc}):\n${err}")
    endif()
    set(out "refused: the other libstdc++ ABI")
else()
    message(FATAL_ERROR "unknown MODE ${MODE}")
endif()
message(STATUS "${out}")
