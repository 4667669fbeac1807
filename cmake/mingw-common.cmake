# Cross-compiling for Windows with Debian's MinGW-w64 toolchain. Included by
# mingw-x86_64.cmake and mingw-i686.cmake, which set VORN_MINGW_TRIPLE first.
#
# The static libraries (libjpeg, libmpg123, zlib) come from scripts/windows, which builds them
# into <cache>/<triple>, <cache> being $VORN_WINDOWS_CACHE or ${XDG_CACHE_HOME:-$HOME/.cache}/vorn-windows.
# -DVORN_WINDOWS_PREFIX=DIR names another prefix.

set(CMAKE_SYSTEM_NAME Windows)

# The posix thread model: GCC 12's win32 model has no std::thread or std::mutex.
set(CMAKE_C_COMPILER ${VORN_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VORN_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VORN_MINGW_TRIPLE}-windres)

if(NOT VORN_WINDOWS_PREFIX)
  if(DEFINED ENV{VORN_WINDOWS_CACHE} AND NOT "$ENV{VORN_WINDOWS_CACHE}" STREQUAL "")
    set(VORN_WINDOWS_PREFIX "$ENV{VORN_WINDOWS_CACHE}/${VORN_MINGW_TRIPLE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(VORN_WINDOWS_PREFIX "$ENV{XDG_CACHE_HOME}/vorn-windows/${VORN_MINGW_TRIPLE}")
  else()
    set(VORN_WINDOWS_PREFIX "$ENV{HOME}/.cache/vorn-windows/${VORN_MINGW_TRIPLE}")
  endif()
endif()
# try_compile projects read this file again; hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORN_WINDOWS_PREFIX)

# Headers and libraries only from the MinGW sysroot and the prefix; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VORN_MINGW_TRIPLE} "${VORN_WINDOWS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's .pc files and never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "${VORN_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Executables carry libgcc, libstdc++ and winpthread inside them, so they need only the DLLs
# that come with Windows. -static also makes the linker take the prefix's archives.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
