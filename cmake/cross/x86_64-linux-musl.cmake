# A static build against musl, with Zig's clang, which runs on this host:
# the whole suite runs against it, so that what holds on glibc alone shows.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TAMIRO_ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
