# A check that tamiro compiles and links for macOS on Apple silicon, with
# Zig's clang and the macOS SDK headers it carries. Never a shipped build.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR arm64)
set(TAMIRO_ZIG_TARGET aarch64-macos)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/macos.cmake)
