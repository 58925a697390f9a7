# The static Linux build for 64-bit ARM (cmake/linux-static.cmake), cross-built
# by Debian's aarch64-linux-gnu compilers against the arm64 libraries that
# multiarch installs beside the machine's own (/usr/lib/aarch64-linux-gnu),
# as tools/build-linux-static.sh --arch arm64 does in its Debian 11 root:
#   cmake -S . -B build-linux-static/arm64/demo -DCMAKE_TOOLCHAIN_FILE=cmake/linux-static-aarch64.cmake
# The dependencies' own builds take this file too.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
# Multiarch: libraries of the target only from its own folder, whatever the
# machine's architecture has installed beside it.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(LINUX_STATIC_ARCH_FOLDER /arm64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
