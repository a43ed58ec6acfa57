# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package of this build tree into a folder of its own and
# runs lintian on it and its dbgsym package: no error and no warning may be
# reported.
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
# The debugging symbols come as a package of their own.
file(GLOB ddebs ${out}/*-dbgsym_*.ddeb)
if(NOT ddebs)
  message(FATAL_ERROR "cpack made no dbgsym package:\n${log}")
endif()
# The package's lintian overrides let korvel-sql pass without a fortified call
# lintian counts; that must not hide a program built without _FORTIFY_SOURCE,
# so each program must import at least one of the C library's checked calls.
set(unpacked ${out}/unpacked)
execute_process(COMMAND dpkg-deb -x ${debs} ${unpacked} COMMAND_ERROR_IS_FATAL ANY)
foreach(program korvel korvel-sql)
  execute_process(COMMAND readelf --dyn-syms --wide ${unpacked}${PREFIX}/bin/${program}
    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  if(NOT symbols MATCHES " UND __[a-z0-9_]+_chk@")
    message(FATAL_ERROR "${program} calls none of the C library's checked functions: "
                        "was it built without -D_FORTIFY_SOURCE?")
  endif()
endforeach()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --no-tag-display-limit ${debs} ${ddebs}
  RESULT_VARIABLE checked)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "lintian reports errors or warnings on ${debs}")
endif()
message("lintian: ${debs} ${ddebs} pass")
