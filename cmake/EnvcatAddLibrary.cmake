# envcat_add_library(name SOURCES ... DEPS ... [LIBENVCAT]): one static library per
# folder. The tests link these. LIBENVCAT marks the folders whose objects also make up
# the shared libenvcat.so (entry/CMakeLists.txt): they are compiled with hidden
# visibility, so only what carries ENVCAT_API (records/EnvcatApi.h) is exported.
option(ENVCAT_HIDE_SYMBOLS "Build libenvcat with hidden visibility (OFF only to compare)" ON)
mark_as_advanced(ENVCAT_HIDE_SYMBOLS)
function(envcat_add_library name)
    cmake_parse_arguments(ARG "LIBENVCAT" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC envcat_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_LIBENVCAT AND ENVCAT_HIDE_SYMBOLS)
        set_target_properties(${name} PROPERTIES
            CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    endif()
endfunction()
