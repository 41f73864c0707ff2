# The parts the cross toolchain files share: Zig's clang for the target in
# TAMIRO_ZIG_TARGET, from the pinned package that scripts/cross-toolchain.sh
# fetches and checks. CMake takes a compiler as one program, so each tool is
# a short script, written beside the package, that calls zig for the target.
if(DEFINED ENV{TAMIRO_CROSS_CACHE})
  set(tamiro_cross_cache $ENV{TAMIRO_CROSS_CACHE})
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(tamiro_cross_cache $ENV{XDG_CACHE_HOME}/tamiro)
else()
  set(tamiro_cross_cache $ENV{HOME}/.cache/tamiro)
endif()
set(TAMIRO_ZIG_ROOT ${tamiro_cross_cache}/zig-linux-x64-0.11.0 CACHE PATH "The unpacked cross toolchain")
# The checks' own projects read this file again, with the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAMIRO_ZIG_ROOT TAMIRO_ZIG_TARGET)
if(NOT EXISTS ${TAMIRO_ZIG_ROOT}/zig)
  message(FATAL_ERROR "No cross toolchain at ${TAMIRO_ZIG_ROOT}: run scripts/cross-toolchain.sh first")
endif()

set(tamiro_zig_tools ${TAMIRO_ZIG_ROOT}-tools/${TAMIRO_ZIG_TARGET})
set(tamiro_zig_cache ${TAMIRO_ZIG_ROOT}-cache)
function(tamiro_zig_tool name command)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/zig-tool.sh.in ${tamiro_zig_tools}/${name} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
                 WORLD_EXECUTE)
endfunction()
tamiro_zig_tool(cc "cc -target ${TAMIRO_ZIG_TARGET}")
tamiro_zig_tool(c++ "c++ -target ${TAMIRO_ZIG_TARGET}")
tamiro_zig_tool(ar "ar")
tamiro_zig_tool(ranlib "ranlib")

set(CMAKE_C_COMPILER ${tamiro_zig_tools}/cc)
set(CMAKE_CXX_COMPILER ${tamiro_zig_tools}/c++)
set(CMAKE_AR ${tamiro_zig_tools}/ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${tamiro_zig_tools}/ranlib CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
