# SPDX-License-Identifier: GPL-3.0-or-later
# Two checks of Korvel's own sources, run by `make test` as CTest tests when
# the tools are installed (scripts/install-deps.sh test installs them):
#   clang_tidy    the root .clang-tidy over every .cpp of src/, app/ and cli/,
#                 with Clang's thread-safety analysis (-Wthread-safety: what
#                 GUARDED_BY, REQUIRES and EXCLUDES of
#                 src/store/engine/ThreadAnnotations.h declare); any finding
#                 fails it (the .clang-tidy makes them errors)
#   format_check  the root .clang-format over the sources; any file that
#                 `make format` would change fails it
# Only the full build registers them: the sanitizer and fuzz builds compile
# the same sources, so a second run there would say nothing new.
if(NOT (KORVEL_BUILD_TESTS AND KORVEL_BUILD_UI))
  return()
endif()

# The versioned names first: Debian 12's clang-tidy-14 and clang-format-14
# come without the plain names unless the clang-tidy and clang-format
# packages are installed too.
find_program(KORVEL_RUN_CLANG_TIDY NAMES run-clang-tidy-14 run-clang-tidy)
find_program(KORVEL_CLANG_TIDY NAMES clang-tidy-14 clang-tidy)
find_program(KORVEL_CLANG_FORMAT NAMES clang-format-14 clang-format)

# The sources' folder as a regular expression, so that run-clang-tidy picks
# Korvel's own files out of compile_commands.json and not the generated ones
# in the build folder.
string(REGEX REPLACE "([][+.*?()^$|\\\\{}])" "\\\\\\1" KORVEL_SOURCE_DIR_PATTERN
       "${PROJECT_SOURCE_DIR}")

include(ProcessorCount)
ProcessorCount(KORVEL_CHECK_JOBS)
if(KORVEL_CHECK_JOBS EQUAL 0 OR KORVEL_CHECK_JOBS GREATER 8)
  set(KORVEL_CHECK_JOBS 8)
endif()

if(KORVEL_RUN_CLANG_TIDY AND KORVEL_CLANG_TIDY)
  add_test(NAME clang_tidy
    COMMAND ${KORVEL_RUN_CLANG_TIDY} -quiet -p ${PROJECT_BINARY_DIR} -j ${KORVEL_CHECK_JOBS}
            -clang-tidy-binary ${KORVEL_CLANG_TIDY} -extra-arg=-Wthread-safety
            "^${KORVEL_SOURCE_DIR_PATTERN}/(src|app|cli)/.*\\.cpp$"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  # About three minutes on eight busy cores, so a machine of two cores may
  # need a quarter of an hour. CTest counts the processors the run takes, so
  # that `ctest -j` runs fewer other tests beside it.
  set_tests_properties(clang_tidy PROPERTIES TIMEOUT 2700 PROCESSORS ${KORVEL_CHECK_JOBS}
                                             LABELS code_checks)
else()
  message(STATUS "clang-tidy not found: the clang_tidy test is not registered")
endif()

if(KORVEL_CLANG_FORMAT)
  add_test(NAME format_check
    COMMAND ${CMAKE_COMMAND} -DCLANG_FORMAT=${KORVEL_CLANG_FORMAT}
            -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -P ${CMAKE_CURRENT_LIST_DIR}/FormatCheck.cmake)
  set_tests_properties(format_check PROPERTIES TIMEOUT 120 LABELS code_checks)
else()
  message(STATUS "clang-format not found: the format_check test is not registered")
endif()
