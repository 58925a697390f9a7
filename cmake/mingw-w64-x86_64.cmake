# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, so that std::thread and std::mutex work) against the static
# dependencies that tools/build-windows.sh builds:
#   cmake -S . -B build-windows/demo -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# WINDOWS_DEPS_PREFIX names another dependency prefix. The programs link every
# runtime statically, so they need no DLL beyond those Windows itself ships.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# CMake reads this file again for every try_compile project; the default is
# derived from the file's own place so those projects agree with the main one.
if(NOT WINDOWS_DEPS_PREFIX)
  get_filename_component(WINDOWS_DEPS_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build-windows/deps" ABSOLUTE)
endif()
set(WINDOWS_DEPS_PREFIX "${WINDOWS_DEPS_PREFIX}" CACHE PATH "Prefix of the static Windows dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES WINDOWS_DEPS_PREFIX)

# Headers and libraries come only from the MinGW sysroot and the dependency
# prefix; programs run during the build are the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET} "${WINDOWS_DEPS_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH "${WINDOWS_DEPS_PREFIX}")

# SFML's package files pick its static libraries (sfml-*-s) and their
# dependencies with this.
set(SFML_STATIC_LIBRARIES TRUE)

# pkg-config (libopenmpt's .pc file) must see only the dependency prefix,
# never the build machine's Linux libraries.
set(ENV{PKG_CONFIG_LIBDIR} "${WINDOWS_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# -static also takes winpthread, which the posix thread model needs, from its
# static library instead of libwinpthread-1.dll.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
