# cmake --install: the programs, libenvcat.so with the host layer's shared library,
# the public headers (flat, under include/envcat: the library's and the host layer's a
# host compiles against), a CMake package config and a pkg-config file.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS envcat RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(NOT ENVCAT_BUILD_GUI)
    return()
endif()

install(TARGETS envcat-host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS envcat_shared envcat_hostlayer LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

set(envcat_header_dirs host/record_store host/thermal host/thermal/physics
    host/thermal/settings host/ui records evaluation admin search interchange
    dialogs dialogs/construction dialogs/material entry)
set(envcat_headers)
foreach(dir IN LISTS envcat_header_dirs)
    file(GLOB hs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    list(APPEND envcat_headers ${hs})
endforeach()
# The precompiled header of the UI targets is a build aid, not an interface.
list(FILTER envcat_headers EXCLUDE REGEX "/UiPch\\.h$")
install(FILES ${envcat_headers} ${PROJECT_BINARY_DIR}/entry/EnvcatVersion.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/envcat)

set(ENVCAT_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/envcat)
configure_package_config_file(cmake/envcatConfig.cmake.in
    ${PROJECT_BINARY_DIR}/envcatConfig.cmake INSTALL_DESTINATION ${cmakedir})
# Before 1.0 every minor version may change the interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/envcatConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/envcatConfig.cmake
    ${PROJECT_BINARY_DIR}/envcatConfigVersion.cmake DESTINATION ${cmakedir})

# pkg-config: relocatable (prefix from the file's own folder); wx's flags as wx-config
# gave them to this build, since Debian's wxWidgets has no pkg-config file.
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
list(JOIN wxWidgets_LIBRARIES " " ENVCAT_PC_WX_LIBS)
configure_file(cmake/envcat.pc.in ${PROJECT_BINARY_DIR}/envcat.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/envcat.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
