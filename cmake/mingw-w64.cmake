# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# ENVCAT_WINDOWS_PREFIX names the folder the dependencies were built into
# (scripts/windows.sh deps); it is searched before the compiler's own folder.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT ENVCAT_WINDOWS_PREFIX AND DEFINED ENV{ENVCAT_WINDOWS_PREFIX})
    set(ENVCAT_WINDOWS_PREFIX "$ENV{ENVCAT_WINDOWS_PREFIX}")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ENVCAT_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${ENVCAT_WINDOWS_PREFIX} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the Windows prefix, never the build machine's .pc files.
if(ENVCAT_WINDOWS_PREFIX)
    set(ENV{PKG_CONFIG_LIBDIR} "${ENVCAT_WINDOWS_PREFIX}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
endif()
