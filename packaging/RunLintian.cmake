# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of this build tree into a folder of its own and
# runs lintian on it: no error and no warning may be reported.
#   cmake -DLINTIAN=... -DBINARY_DIR=... -DPREFIX=... -P RunLintian.cmake
if(NOT PREFIX STREQUAL "/usr")
  # A package installs into /usr; a tree built for another prefix (make
  # install PREFIX=...) would make a package whose program misjudges where
  # it runs from.
  message("lintian: this build is for ${PREFIX}, not /usr; run make deb or reconfigure")
  # The test's SKIP_REGULAR_EXPRESSION turns this line into CTest's "skipped".
  return()
endif()
set(out ${BINARY_DIR}/lintian-package)
file(REMOVE_RECURSE ${out})
file(MAKE_DIRECTORY ${out})
execute_process(COMMAND cpack -G DEB -B ${out}
  WORKING_DIRECTORY ${BINARY_DIR}
  RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB debs ${out}/*.deb)
if(NOT built EQUAL 0 OR NOT debs)
  message(FATAL_ERROR "cpack failed:\n${log}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --no-tag-display-limit ${debs}
  RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "lintian reports errors or warnings on ${debs}")
endif()
message("lintian: ${debs} passes")
