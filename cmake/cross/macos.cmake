# Zig's SDK has no libiconv.tbd. The link takes a text stub of the exports
# tamiro calls, as Apple's SDK lists them; a Mac links its own libiconv.
set(CMAKE_OSX_ARCHITECTURES "" CACHE STRING "")
set(CMAKE_OSX_SYSROOT "" CACHE PATH "")
set(CMAKE_OSX_DEPLOYMENT_TARGET "" CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-L${CMAKE_CURRENT_LIST_DIR}/macos-stubs")
