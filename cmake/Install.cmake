# cmake --install (and the Debian packages, cmake/Packaging.cmake): the programs,
# libenvcat.so with the host layer's shared library, the public headers flat under
# include/envcat, the CMake package (install(EXPORT)) and two pkg-config modules.
# Components: libraries (the run-time package), development (headers, CMake package,
# pkg-config, the libraries' link names) and tools (envcat, envcat-host).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS envcat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)

# The programs' documents and manual pages (compressed, as Debian wants them).
find_program(ENVCAT_GZIP gzip REQUIRED)
set(envcat_tools_docs docs/cli.md docs/settings.md docs/shared-catalog.md docs/operations.md
    docs/interchange.md
    docs/catalog-json.md docs/moisture-and-sheets.md)
install(FILES ${envcat_tools_docs} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/envcat
    COMPONENT tools)
set(envcat_man_pages envcat)
if(ENVCAT_BUILD_GUI)
    list(APPEND envcat_man_pages envcat-host)
endif()
foreach(page IN LISTS envcat_man_pages)
    configure_file(docs/man/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 COPYONLY)
    execute_process(COMMAND ${ENVCAT_GZIP} -9nf ${PROJECT_BINARY_DIR}/man/${page}.1)
    install(FILES ${PROJECT_BINARY_DIR}/man/${page}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endforeach()
if(NOT ENVCAT_BUILD_GUI)
    return()
endif()

install(TARGETS envcat-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# Installed into the system's library folder the host needs no search path of its own;
# installed anywhere else it looks in its install's lib folder (bin/../lib).
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        file(RPATH_REMOVE FILE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/envcat-host\")
    endif()" COMPONENT tools)
# The libraries carry no search path: they are found by their SONAME, and libenvcat's
# host layer is the one the loading program already links.
install(TARGETS envcat_shared envcat_hostlayer EXPORT envcatTargets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libraries
    NAMELINK_COMPONENT development)

# What a host compiles against: the library's entry functions and exported classes
# with the headers they include, and the host layer's headers. Everything else (the
# module set-up, the evaluation and drawing functions, the dialogs' helpers) is
# inside the library and stays in the tree; consumer_headers checks that every
# function the installed headers declare without defining (free or member) links.
set(envcat_public_headers
    records/EnvcatApi.h records/DBStatusCode.h records/NamedRecord.h
    records/CQVBSCategory.h records/CQVBSType.h records/CQVBSCode.h
    records/CQVBoundingStructure.h records/CQVBoundingStructureData.h
    records/CQVTimberingType.h records/CQVTimbering.h
    evaluation/EvaluationTypes.h
    admin/CQVBSDataAdmin.h admin/ConstructionSelection.h
    search/ConstructionSearch.h
    interchange/Interchange.h interchange/InterchangeTypes.h interchange/InterchangeSymbols.h
    drawing/ProjectBook.h drawing/ProjectBookSymbols.h
    dialogs/construction/CQvUiBSListDlg.h dialogs/construction/CQvUiBSInfoDlg.h
    dialogs/construction/CQvUiBSQueryDlg.h dialogs/construction/CQvUiBSViewPicDlg.h
    dialogs/material/CQvUiStuffListDlg.h dialogs/material/CQvUiStuffInfoDlg.h
    dialogs/material/MaterialGridItems.h dialogs/RecordSourceItems.h
    dialogs/construction/EnvelopeItems.h
    entry/EntryFunctions.h entry/EntrySymbols.h)
set(envcat_hostlayer_headers)
foreach(dir host/record_store history host/thermal host/thermal/physics host/thermal/settings host/ui)
    file(GLOB hs CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND envcat_hostlayer_headers ${hs})
endforeach()
# Build aids, the SQLite engine's statement runner, the history's shared rows and the
# system calls behind the files are not an interface.
list(FILTER envcat_hostlayer_headers EXCLUDE REGEX "/(UiPch|SqliteStatements|HistoryRows|SystemCalls)\\.h$")
install(FILES ${envcat_public_headers} ${envcat_hostlayer_headers}
    ${PROJECT_BINARY_DIR}/entry/EnvcatVersion.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/envcat COMPONENT development)

# A host author's documents and the example host (a wx program of the dlopen kind, built
# with its Makefile through pkg-config envcat-hostlayer).
set(envcat_dev_docs docs/host-integration.md docs/architecture.md docs/catalog-json.md
    docs/interchange.md docs/settings.md docs/shared-catalog.md docs/operations.md
    docs/moisture-and-sheets.md)
set(envcat_dev_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/libenvcat-dev)
install(FILES ${envcat_dev_docs} DESTINATION ${envcat_dev_docdir} COMPONENT development)
install(FILES docs/examples/dlopen-host/pick.cpp docs/examples/dlopen-host/Makefile
    DESTINATION ${envcat_dev_docdir}/examples/dlopen-host COMPONENT development)

# The CMake package: the exported targets envcat::envcat and envcat::hostlayer, and a
# config that finds the wx components the libraries link and gives them to the targets.
set(ENVCAT_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(ENVCAT_WX_COMPONENTS core base xrc propgrid xml)
set(cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/envcat)
install(EXPORT envcatTargets NAMESPACE envcat:: DESTINATION ${cmakedir}
    COMPONENT development)
configure_package_config_file(cmake/envcatConfig.cmake.in
    ${PROJECT_BINARY_DIR}/envcatConfig.cmake INSTALL_DESTINATION ${cmakedir})
# Before 1.0 every minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/envcatConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/envcatConfig.cmake
    ${PROJECT_BINARY_DIR}/envcatConfigVersion.cmake DESTINATION ${cmakedir}
    COMPONENT development)

# pkg-config, relocatable (prefix from the file's own folder): envcat for a host that
# links the library, envcat-hostlayer for one that only loads it with dlopen. wx's
# flags as wx-config gave them to this build, since Debian's wxWidgets has no
# pkg-config file.
file(RELATIVE_PATH ENVCAT_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ENVCAT_PC_PREFIX "${ENVCAT_PC_PREFIX}")
set(wx_cflags ${wxWidgets_CXX_FLAGS})
foreach(d IN LISTS wxWidgets_DEFINITIONS)
    list(APPEND wx_cflags -D${d})
endforeach()
foreach(i IN LISTS wxWidgets_INCLUDE_DIRS)
    list(APPEND wx_cflags -I${i})
endforeach()
list(JOIN wx_cflags " " ENVCAT_PC_WX_CFLAGS)
# The link flags of the wx components the libraries link (ENVCAT_WX_COMPONENTS), not of
# every component this build found: -lwx_baseu-3.2 is base, -lwx_gtk3u_core-3.2 core.
set(wx_libs)
foreach(l IN LISTS wxWidgets_LIBRARIES)
    if(l MATCHES "^-lwx_[a-z0-9]+u(_([a-z]+))?-")
        set(component base)
        if(CMAKE_MATCH_2)
            set(component ${CMAKE_MATCH_2})
        endif()
        if(NOT component IN_LIST ENVCAT_WX_COMPONENTS)
            continue()
        endif()
    endif()
    list(APPEND wx_libs ${l})
endforeach()
list(JOIN wx_libs " " ENVCAT_PC_WX_LIBS)
foreach(pc envcat envcat-hostlayer)
    configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT development)
endforeach()
