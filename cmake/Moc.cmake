# moc reads every header a class header includes: given all of the target's include folders it
# parsed the standard library, Boost and QCoro headers again for each class, about three quarters
# of its time. It is given the project's folders and Qt's only: the Qt headers carry what moc takes
# from them (the includes they ask moc to add), and what it writes is byte for byte the same.
# The catch: a QObject class body must not depend on a macro from a standard or Boost header.
get_target_property(qt_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
if(TARGET Qt6::Platform)
  get_target_property(platform_dirs Qt6::Platform INTERFACE_INCLUDE_DIRECTORIES)
  list(APPEND qt_dirs ${platform_dirs})
endif()
list(REMOVE_DUPLICATES qt_dirs)
set(keep "-I\"${CMAKE_SOURCE_DIR}\"/*|-I\"${CMAKE_BINARY_DIR}\"/*")
foreach(d IN LISTS qt_dirs)
  if(d MATCHES "/QtCore$")
    get_filename_component(root ${d} DIRECTORY)
    string(APPEND keep "|-I\"${root}\"|-I\"${root}\"/*")
  else()
    string(APPEND keep "|-I\"${d}\"")
  endif()
endforeach()
set(ORVANE_MOC_WRAPPER ${CMAKE_BINARY_DIR}/moc_own_includes.sh)
file(GENERATE OUTPUT ${ORVANE_MOC_WRAPPER}
  CONTENT "#!/bin/sh
# Runs moc with only the include folders of the project and of Qt.
for a do
  shift
  case $a in
    ${keep}) set -- \"$@\" \"$a\" ;;
    -I*) ;;
    *) set -- \"$@\" \"$a\" ;;
  esac
done
exec \"$<TARGET_FILE:Qt6::moc>\" \"$@\"
"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
    WORLD_EXECUTE)

# Gives every target below dir that runs moc the wrapper above.
function(orvane_moc_own_includes dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(automoc ${t} AUTOMOC)
    if(automoc)
      set_target_properties(${t} PROPERTIES AUTOMOC_EXECUTABLE ${ORVANE_MOC_WRAPPER})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    orvane_moc_own_includes(${d})
  endforeach()
endfunction()
