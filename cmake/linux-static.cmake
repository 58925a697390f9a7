# What the static Linux builds share (cmake/linux-static-x86_64.cmake and
# cmake/linux-static-aarch64.cmake include it, after naming the processor and
# LINUX_STATIC_ARCH_FOLDER, where below build-linux-static/ the architecture's
# dependencies lie): the programs are built against the static SFML, FreeType
# and libopenmpt that tools/build-linux-static.sh makes, with the C++ runtime
# linked in. LINUX_STATIC_DEPS_PREFIX names another dependency prefix. The
# script runs this build in its Debian 11 root, whose C library is the oldest
# the program then needs. What stays shared is only what every desktop has:
# the C library, libGL, X11 and its extensions, OpenAL and udev. Without
# these files the build uses the machine's shared libraries, as always.

# CMake reads this file again for every try_compile project; the default is
# derived from the file's own place so those projects agree with the main one.
if(NOT LINUX_STATIC_DEPS_PREFIX)
  get_filename_component(LINUX_STATIC_DEPS_PREFIX
                         "${CMAKE_CURRENT_LIST_DIR}/../build-linux-static${LINUX_STATIC_ARCH_FOLDER}/deps" ABSOLUTE)
endif()
set(LINUX_STATIC_DEPS_PREFIX "${LINUX_STATIC_DEPS_PREFIX}" CACHE PATH "Prefix of the static Linux dependencies")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES LINUX_STATIC_DEPS_PREFIX)

# The prefix is searched before the system, and SFML is taken only from it:
# the machine's shared SFML (libsfml-dev) must never be picked up.
set(CMAKE_PREFIX_PATH "${LINUX_STATIC_DEPS_PREFIX}")
set(SFML_DIR "${LINUX_STATIC_DEPS_PREFIX}/lib/cmake/SFML" CACHE PATH "SFML's package folder" FORCE)
# SFML's package files pick its static libraries (sfml-*-s) and their
# dependencies with this.
set(SFML_STATIC_LIBRARIES TRUE)
# libGL, the OpenGL library every desktop has, rather than GLVND's
# libOpenGL, which often is not installed.
set(OpenGL_GL_PREFERENCE LEGACY)

# pkg-config (libopenmpt's .pc file) must see only the dependency prefix.
set(ENV{PKG_CONFIG_LIBDIR} "${LINUX_STATIC_DEPS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The C++ runtime and libgcc go into the program; --as-needed keeps a shared
# library off the needed list unless a symbol of it is used.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--as-needed")
