# The install tree as another project sees it: install the build into a prefix of the
# build tree, then build and run the consumer against it, once through
# find_package(envcat) and once through pkg-config.
set(consumer_prefix ${CMAKE_BINARY_DIR}/consumer/prefix)
set(consumer_flags "")
if(ENVCAT_SANITIZE)
    # The installed library is instrumented; so must the program be that loads it.
    set(consumer_flags "-fsanitize=address,undefined -fno-omit-frame-pointer")
endif()
add_test(NAME consumer_install
    COMMAND sh -c "rm -rf '${consumer_prefix}' && '${CMAKE_COMMAND}' --install '${CMAKE_BINARY_DIR}' --prefix '${consumer_prefix}' >/dev/null")
set_tests_properties(consumer_install PROPERTIES FIXTURES_SETUP envcat_install LABELS unit)
foreach(mode find_package pkg-config)
    add_test(NAME consumer_${mode}
        COMMAND ${CMAKE_COMMAND} -DPREFIX=${consumer_prefix}
            -DSOURCE=${CMAKE_CURRENT_LIST_DIR} -DWORK=${CMAKE_BINARY_DIR}/consumer/${mode}
            -DMODE=${mode} -DGENERATOR=${CMAKE_GENERATOR} "-DCXX_FLAGS=${consumer_flags}"
            -P ${CMAKE_CURRENT_LIST_DIR}/run_consumer.cmake)
    set_tests_properties(consumer_${mode} PROPERTIES FIXTURES_REQUIRED envcat_install
        LABELS unit ENVIRONMENT "${ENVCAT_GUI_LSAN}")
endforeach()
