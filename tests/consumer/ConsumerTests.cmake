# The install tree as another project sees it: install the build into a prefix of the
# build tree, then build and run programs against it (run_consumer.cmake: find_package,
# pkg-config, a dlopen host, the example wx host of the -dev package, every declared
# function, the ABI guard) and compare the libraries' exported symbols with the lists
# kept in the tree.
set(consumer_prefix ${CMAKE_BINARY_DIR}/consumer/prefix)
set(consumer_flags "")
if(ENVCAT_SANITIZE)
    # The installed library is instrumented; so must the program be that loads it.
    set(consumer_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()
add_test(NAME consumer_install
    COMMAND sh -c "rm -rf '${consumer_prefix}' && '${CMAKE_COMMAND}' --install '${CMAKE_BINARY_DIR}' --prefix '${consumer_prefix}' >/dev/null")
set_tests_properties(consumer_install PROPERTIES FIXTURES_SETUP envcat_install LABELS unit)

# Runs run_consumer.cmake in MODE against the installed tree at PREFIX.
function(envcat_consumer_test name prefix mode)
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -DPREFIX=${prefix}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR} -DWORK=${CMAKE_BINARY_DIR}/consumer/${name}
            -DMODE=${mode} -DGENERATOR=${CMAKE_GENERATOR} "-DCXX_FLAGS=${consumer_flags}"
            -DBUILD_TREE=${CMAKE_BINARY_DIR} -DSOURCE_TREE=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/run_consumer.cmake)
    set_tests_properties(${name} PROPERTIES LABELS unit ENVIRONMENT "${ENVCAT_GUI_LSAN}")
endfunction()

foreach(mode find_package pkg-config dlopen example-host headers abi)
    envcat_consumer_test(consumer_${mode} ${consumer_prefix} ${mode})
    set_tests_properties(consumer_${mode} PROPERTIES FIXTURES_REQUIRED envcat_install)
endforeach()

# (A build with ENVCAT_HIDE_SYMBOLS=OFF exports everything, to compare.) The host layer
# keeps default visibility, so what it exports depends on what the compiler inlines: a
# sanitizer build emits inline members, vtables and lambdas out of line and exports
# them too. Its list is checked in the optimised build only.
if(ENVCAT_HIDE_SYMBOLS)
    set(envcat_symbol_lists "envcat=entry/libenvcat.symbols")
    if(NOT ENVCAT_SANITIZE)
        list(APPEND envcat_symbol_lists "envcat_hostlayer=host/ui/libenvcat_hostlayer.symbols")
    endif()
    foreach(lib IN LISTS envcat_symbol_lists)
        string(REPLACE "=" ";" lib "${lib}")
        list(GET lib 0 name)
        list(GET lib 1 list)
        add_test(NAME consumer_exported_symbols_${name}
            COMMAND ${CMAKE_COMMAND}
                -DLIBRARY=${consumer_prefix}/${CMAKE_INSTALL_LIBDIR}/lib${name}.so
                -DLIST=${PROJECT_SOURCE_DIR}/${list}
                -P ${CMAKE_CURRENT_LIST_DIR}/check_symbols.cmake)
        set_tests_properties(consumer_exported_symbols_${name} PROPERTIES
            FIXTURES_REQUIRED envcat_install LABELS unit)
    endforeach()
endif()

# The Debian packages: built with cpack, checked with lintian, unpacked with dpkg -x
# and built against (debian_packages.sh).
add_test(NAME consumer_debian_packages
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian_packages.sh ${CMAKE_BINARY_DIR}
        ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/consumer/debian "${consumer_flags}")
set_tests_properties(consumer_debian_packages PROPERTIES LABELS unit TIMEOUT 300
    ENVIRONMENT "${ENVCAT_GUI_LSAN}")
