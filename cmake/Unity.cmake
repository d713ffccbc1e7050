# Layers and test binaries compile as a few larger units instead of one per source: most of a
# unit's time goes to parsing the Qt, Boost and coroutine headers, which a batch parses once.
# ORVANE_UNITY=OFF compiles each source alone (for finding a missing include). Batches of 32 put
# every layer but the UI kit and the features in one unit; each unit also loads a precompiled
# header of some 170 MB and compiles the Qt, Boost and coroutine templates its sources use again.
option(ORVANE_UNITY "Compile layers and tests in batches of sources" ON)
set(ORVANE_UNITY_BATCH 32 CACHE STRING "Most sources per batch when ORVANE_UNITY is on")

# orvane_unity(<target> [<batch size>] [MOCS]): the target's sources in as few batches of at most
# <batch size> as it takes, of even size. MOCS also compiles the target's moc output in its last
# batch, where the class headers are parsed already, instead of as a unit of its own that loads
# the precompiled header and parses them again.
function(orvane_unity target)
  cmake_parse_arguments(U "MOCS" "" "" ${ARGN})
  set(batch ${ORVANE_UNITY_BATCH})
  if(U_UNPARSED_ARGUMENTS)
    list(GET U_UNPARSED_ARGUMENTS 0 batch)
  endif()
  if(NOT ORVANE_UNITY)
    return()
  endif()
  get_target_property(all ${target} SOURCES)
  set(sources "")
  foreach(s IN LISTS all)
    if(s MATCHES "\\.cpp$")
      list(APPEND sources ${s})
    endif()
  endforeach()
  list(LENGTH sources count)
  if(count EQUAL 0)
    return()
  endif()
  math(EXPR groups "(${count} + ${batch} - 1) / ${batch}")
  math(EXPR per "(${count} + ${groups} - 1) / ${groups}")
  if(U_MOCS)
    get_target_property(bin ${target} BINARY_DIR)
    set(mocs ${bin}/${target}_autogen/mocs_compilation.cpp)
    set(wrapper ${bin}/${target}_mocs.cpp)
    file(CONFIGURE OUTPUT ${wrapper} CONTENT "#include \"${mocs}\"\n")
    target_sources(${target} PRIVATE ${wrapper})
    list(APPEND sources ${wrapper})
    set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  endif()
  set(i 0)
  foreach(s IN LISTS sources)
    math(EXPR group "${i} / ${per}")
    if(group GREATER_EQUAL groups)
      math(EXPR group "${groups} - 1")
    endif()
    set_source_files_properties(${s} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${group})
    math(EXPR i "${i} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # GCC takes every batched source for a header and warns about each coroutine frame that
  # holds a type of the source's own unnamed namespace.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
