# Layers and test binaries compile as a few larger units instead of one per source: most of a
# unit's time goes to parsing the Qt, Boost and coroutine headers, which a batch parses once.
# ORVANE_UNITY=OFF compiles each source alone (for finding a missing include). Batches of 32 put
# every layer but the UI kit and the features in one unit; each unit also loads a precompiled
# header of some 170 MB and compiles the Qt, Boost and coroutine templates its sources use again.
option(ORVANE_UNITY "Compile layers and tests in batches of sources" ON)
set(ORVANE_UNITY_BATCH 32 CACHE STRING "Sources per batch when ORVANE_UNITY is on")

# orvane_unity(<target> [<batch size>]): the test binaries keep batches of 16, since some test
# helpers of the same name live in different sources of one test folder.
function(orvane_unity target)
  set(batch ${ORVANE_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(batch ${ARGV1})
  endif()
  if(ORVANE_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
      UNITY_BUILD_BATCH_SIZE ${batch})
    # GCC takes every batched source for a header and warns about each coroutine frame that
    # holds a type of the source's own unnamed namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()
