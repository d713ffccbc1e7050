# moc reads every header a class header includes: given all of the target's include folders it
# parsed the standard library, Boost, QCoro and Qt headers again for each class, nearly all of its
# time. It is given the project's folders only. What it writes is the same but for the includes
# Qt's headers ask it to add (QSslError, QTextCursor), which the classes here do not need.
# The catch: a QObject class body must not depend on a macro from a header outside the project,
# and a property typed with an enum of a Qt class would lose its link to that class's meta-object.
set(keep "-I\"${CMAKE_SOURCE_DIR}\"/*|-I\"${CMAKE_BINARY_DIR}\"/*")
set(ORVANE_MOC_WRAPPER ${CMAKE_BINARY_DIR}/moc_own_includes.sh)
file(GENERATE OUTPUT ${ORVANE_MOC_WRAPPER}
  CONTENT "#!/bin/sh
# Runs moc with only the include folders of the project.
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
