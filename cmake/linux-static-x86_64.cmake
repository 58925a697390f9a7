# The static Linux build for x86_64 with the machine's own compiler
# (cmake/linux-static.cmake):
#   cmake -S . -B build-linux-static/demo -DCMAKE_TOOLCHAIN_FILE=cmake/linux-static-x86_64.cmake

set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LINUX_STATIC_ARCH_FOLDER "")
include(${CMAKE_CURRENT_LIST_DIR}/linux-static.cmake)
