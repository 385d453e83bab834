# Builds and runs the consumer against an installed envcat.
#   cmake -DPREFIX=... -DSOURCE=... -DWORK=... -DMODE=find_package|pkg-config
#         [-DCXX_FLAGS=...] [-DGENERATOR=...] -P run_consumer.cmake
# The expected coefficients come from the installed envcat tool (evaluate --id).
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(ENV{ENVCAT_CONFIG} "${WORK}/envcat.ini")
set(ENV{XDG_DATA_HOME} "${WORK}/data")
set(uri "sqlite:${WORK}/catalog.db")
set(id 1)

run("${PREFIX}/bin/envcat" init --db "${uri}")
run("${PREFIX}/bin/envcat" evaluate --id ${id} --db "${uri}" --json)
string(JSON summer GET "${out}" summer_u)
string(JSON winter GET "${out}" winter_u)
string(JSON inner GET "${out}" inner_u)

if(MODE STREQUAL "find_package")
    set(args -S "${SOURCE}" -B "${WORK}/build" "-DCMAKE_PREFIX_PATH=${PREFIX}"
        "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}")
    if(GENERATOR)
        list(APPEND args -G "${GENERATOR}")
    endif()
    run(${CMAKE_COMMAND} ${args})
    run(${CMAKE_COMMAND} --build "${WORK}/build")
    set(program "${WORK}/build/consumer")
else()
    find_program(PKG_CONFIG pkg-config REQUIRED)
    find_library(libdir_probe NAMES envcat PATHS "${PREFIX}" PATH_SUFFIXES lib lib64
        lib/x86_64-linux-gnu NO_DEFAULT_PATH REQUIRED)
    get_filename_component(libdir "${libdir_probe}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} "${libdir}/pkgconfig")
    run(${PKG_CONFIG} --cflags --libs envcat)
    string(STRIP "${out}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    separate_arguments(extra UNIX_COMMAND "${CXX_FLAGS}")
    run(c++ -std=c++17 ${extra} "${SOURCE}/consumer.cpp" -o "${WORK}/consumer" ${flags}
        "-Wl,-rpath,${libdir}")
    set(program "${WORK}/consumer")
endif()

run("${program}" "${uri}" ${id} ${summer} ${winter} ${inner})
message(STATUS "${out}")
