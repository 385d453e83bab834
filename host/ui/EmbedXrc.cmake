# envcat_embed_xrc(target FUNCTION name FILES a.xrc b.xrc ...)
# Compiles the XRC dialog templates into the target with wxrc -c. The generated
# function `name()` loads them into the current wxXmlResource; a resource module
# (CQVResourceModule) calls it with its own resource set made current.
find_program(WXRC_EXECUTABLE NAMES wxrc wxrc-3.2 REQUIRED)

function(envcat_embed_xrc target)
    cmake_parse_arguments(ARG "" "FUNCTION" "FILES" ${ARGN})
    set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}.cpp")
    set(deps)
    foreach(f IN LISTS ARG_FILES)
        list(APPEND deps "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
    endforeach()
    # Relative names keep the memory-file-system names free of build paths.
    add_custom_command(OUTPUT "${out}"
        COMMAND ${WXRC_EXECUTABLE} -c -n ${ARG_FUNCTION} -o "${out}" ${ARG_FILES}
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
        DEPENDS ${deps}
        COMMENT "Embedding XRC templates (${ARG_FUNCTION})"
        VERBATIM)
    target_sources(${target} PRIVATE "${out}")
    # Generated code: not ours to keep warning-free, and not built with our PCH.
    set_source_files_properties("${out}" PROPERTIES
        COMPILE_OPTIONS "-w" SKIP_PRECOMPILE_HEADERS ON)
endfunction()
