# Debian packages with CPack (cd build && cpack -G DEB), in Debian's split:
#   libenvcat0.1  the run-time libraries (named after libenvcat's SONAME)
#   libenvcat-dev headers, CMake package, pkg-config modules, the link names
#   envcat        the tools envcat and envcat-host
# The dependencies on other packages come from dpkg-shlibdeps; the packages' own
# libraries are found in the build tree (private dirs) and depended on by version.
if(NOT ENVCAT_BUILD_GUI)
    return()
endif()

set(ENVCAT_DEB_MAINTAINER "envcat developers <envcat-devel@example.org>" CACHE STRING
    "The Maintainer of the Debian packages")
set(envcat_runtime_package libenvcat${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

# The copyright and changelog files every package carries (Debian policy 12.5, 12.7).
string(TIMESTAMP ENVCAT_DEB_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND ${ENVCAT_GZIP} -9nf -k ${PROJECT_BINARY_DIR}/debian/changelog)
set(envcat_deb_parts libraries ${envcat_runtime_package} development libenvcat-dev tools envcat)
while(envcat_deb_parts)
    list(POP_FRONT envcat_deb_parts component package)
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
        ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    string(TOUPPER ${component} c)
    set(CPACK_DEBIAN_${c}_PACKAGE_NAME ${package})
endwhile()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME envcat)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ENVCAT_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL libraries development tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${ENVCAT_LIBRARY_DIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_LIBRARIES_PACKAGE_SECTION libs)
# The libraries draw Chinese texts (dialogs, section drawings, the evaluation sheet) in
# Noto Sans CJK SC and refuse a drawing whose characters it lacks; wx draws its own
# texts (stock buttons, file choosers) in Chinese only with its translations.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_DEPENDS "fonts-noto-cjk, wx3.2-i18n")
# The symbols file: every exported symbol of both libraries, from the lists the tests
# compare with the built libraries (entry/libenvcat.symbols,
# host/ui/libenvcat_hostlayer.symbols), each since this version.
set(envcat_symbols_file ${PROJECT_BINARY_DIR}/debian/symbols)
set(envcat_symbols_text "")
foreach(lib IN ITEMS "libenvcat;entry/libenvcat.symbols"
        "libenvcat_hostlayer;host/ui/libenvcat_hostlayer.symbols")
    list(GET lib 0 name)
    list(GET lib 1 list)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${list})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${list} symbols)
    string(APPEND envcat_symbols_text
        "${name}.so.${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR} ${envcat_runtime_package} #MINVER#\n"
        "* Build-Depends-Package: libenvcat-dev\n")
    foreach(symbol IN LISTS symbols)
        string(APPEND envcat_symbols_text " ${symbol}@Base ${PROJECT_VERSION}\n")
    endforeach()
endforeach()
file(WRITE ${envcat_symbols_file} "${envcat_symbols_text}")
# The library cache is refreshed by dpkg's ldconfig trigger; the empty maintainer
# scripts stand in for the ones calling ldconfig that CPack would write.
set(CPACK_DEBIAN_LIBRARIES_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/triggers
    ${PROJECT_SOURCE_DIR}/cmake/debian/postinst ${PROJECT_SOURCE_DIR}/cmake/debian/postrm
    ${envcat_symbols_file})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_COMPONENT_LIBRARIES_DESCRIPTION
    "catalogs of bounding structures and materials (run-time libraries)
libenvcat keeps the catalogs of a heating and cooling load program's
constructions and materials in SQLite or PostgreSQL, evaluates constructions
thermally and shows Chinese dialogs to browse, edit and pick entries.
This package holds libenvcat and the host layer it links.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "${envcat_runtime_package} (= ${PROJECT_VERSION}), libwxgtk3.2-dev")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
    "catalogs of bounding structures and materials (development files)
The headers, the CMake package (find_package(envcat)) and the pkg-config
modules envcat and envcat-hostlayer of libenvcat, the documents for a host
author and an example host that loads the library at run time.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION science)
# envcat links the library's code statically and draws sections and sheets itself.
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${envcat_runtime_package} (= ${PROJECT_VERSION}), fonts-noto-cjk")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "catalogs of bounding structures and materials (tools)
envcat sets up, lists, evaluates, searches and draws a catalog from the
command line; envcat-host is a small desktop program that opens the catalog
dialogs of libenvcat.")

include(CPack)
