# The one version of the three programs and their packages, from the last "vX.Y.Z" tag and the
# commit: "0.1.0" on the tagged commit, "0.1.0+5.g1a2b3c4" five commits later, ".dirty" added
# when the work tree has changes. Without git or tags: FALLBACK, with "+g<commit>" when known.
# Debian orders these as intended: 0.1.0 < 0.1.0+5.g… < 0.1.1.
#
# Included, it defines lanxi_describe_version(). Run as a script (cmake -DSOURCE_DIR=…
# -DOUTPUT=… -DFALLBACK=… -P lanxi_version.cmake), it writes OUTPUT, a header defining
# LANXI_VERSION, and leaves it untouched when the version has not changed, so that a build
# recompiles what prints the version only after a commit.

function(lanxi_describe_version source_dir fallback out_var)
  set(version "${fallback}")
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" describe --tags --match "v[0-9]*" --long --dirty
                    WORKING_DIRECTORY "${source_dir}" OUTPUT_VARIABLE described
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed AND described MATCHES "^v([0-9][0-9.]*)-([0-9]+)-(g[0-9a-f]+)(-dirty)?$")
      set(version "${CMAKE_MATCH_1}")
      set(suffix "")
      if(NOT CMAKE_MATCH_2 STREQUAL "0")
        string(APPEND suffix ".${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      endif()
      if(CMAKE_MATCH_4)
        string(APPEND suffix ".dirty")
      endif()
      if(suffix)
        string(SUBSTRING "${suffix}" 1 -1 suffix)
        set(version "${version}+${suffix}")
      endif()
    else()
      execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short HEAD
                      WORKING_DIRECTORY "${source_dir}" OUTPUT_VARIABLE commit
                      RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(NOT failed AND commit)
        set(version "${fallback}+g${commit}")
      endif()
    endif()
  endif()
  set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  lanxi_describe_version("${SOURCE_DIR}" "${FALLBACK}" version)
  set(content "#pragma once\n\n// Written by the build from git describe; do not edit.\n#define LANXI_VERSION \"${version}\"\n")
  set(old "")
  if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" old)
  endif()
  if(NOT old STREQUAL content)
    file(WRITE "${OUTPUT}" "${content}")
  endif()
endif()
