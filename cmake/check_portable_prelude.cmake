# Fails when a file of the POSIX host includes a system header that
# src/host/posix/portable_prelude.h does not, since in the portable build such
# a header is read after the Linux-only names are poisoned. Run as
#   cmake -DHOST_DIR=src/host/posix -DSTAMP=file -P check_portable_prelude.cmake
# linux_extensions.cpp, which the portable build leaves out, is not checked.
cmake_minimum_required(VERSION 3.21)
file(STRINGS ${HOST_DIR}/portable_prelude.h prelude_lines REGEX "^#include <")
file(GLOB host_files ${HOST_DIR}/*.cpp ${HOST_DIR}/*.h)
list(FILTER host_files EXCLUDE REGEX "/(linux_extensions\\.cpp|portable_prelude\\.h)$")
set(missing "")
foreach(host_file IN LISTS host_files)
  file(STRINGS ${host_file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*<")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*(<[^>]*>).*" "#include \\1" wanted "${line}")
    if(NOT wanted IN_LIST prelude_lines)
      get_filename_component(name ${host_file} NAME)
      string(APPEND missing "  ${name}: ${wanted}\n")
    endif()
  endforeach()
endforeach()
if(missing)
  message(FATAL_ERROR "portable_prelude.h lacks system headers that the POSIX host includes:\n${missing}")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
