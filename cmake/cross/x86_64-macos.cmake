# A check that tamiro compiles and links for macOS on Intel, with Zig's clang
# and the macOS SDK headers it carries. Never a shipped build.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAMIRO_ZIG_TARGET x86_64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
