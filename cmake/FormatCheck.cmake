# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DCLANG_FORMAT=... -DSOURCE_DIR=... -P FormatCheck.cmake
# Fails when clang-format, with the root .clang-format, would change any of
# Korvel's sources: the folders `make format` formats. Files are found at run
# time, so a file added since the last configure is checked too.
set(folders app src tests bench cli fuzz packaging)
set(patterns)
foreach(folder IN LISTS folders)
  list(APPEND patterns "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
endforeach()
file(GLOB_RECURSE sources LIST_DIRECTORIES false ${patterns})
list(LENGTH sources count)
if(count EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${sources}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "clang-format would change the files named above: run `make format`")
endif()
message(STATUS "${count} files formatted as .clang-format says")
