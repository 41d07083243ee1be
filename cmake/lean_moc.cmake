# moc reads a header with every folder of the compile's include path and follows each #include it can find. What it
# needs from them is Qt's macros and Qt's Q_MOC_INCLUDE lines: following the standard library, QCoro, json, SQLite
# and the keychain as well makes it three times slower, which a full build pays once per class with signals and once
# per test, and what it writes is the same byte for byte. The wrapper below runs moc without those folders.
#
# tovaka_lean_moc(<target>...): the targets' AUTOMOC runs the wrapper.

get_target_property(_tovaka_moc Qt6::moc IMPORTED_LOCATION)
if(NOT _tovaka_moc)
  get_target_property(_tovaka_moc Qt6::moc LOCATION)
endif()

set(_tovaka_moc_skip ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
foreach(_tovaka_lib QCoro6::Core QCoro6::Network nlohmann_json::nlohmann_json SQLite::SQLite3 qt6keychain)
  if(TARGET ${_tovaka_lib})
    get_target_property(_tovaka_dirs ${_tovaka_lib} INTERFACE_INCLUDE_DIRECTORIES)
    if(_tovaka_dirs)
      list(APPEND _tovaka_moc_skip ${_tovaka_dirs})
    endif()
  endif()
endforeach()
# Qt's own folders stay, even where a library above shares one of them.
list(FILTER _tovaka_moc_skip EXCLUDE REGEX "/qt6(/|$)")
list(REMOVE_DUPLICATES _tovaka_moc_skip)

set(_tovaka_moc_patterns "")
foreach(_tovaka_dir ${_tovaka_moc_skip})
  string(APPEND _tovaka_moc_patterns "    \"-I${_tovaka_dir}\") ;;\n")
endforeach()

set(TOVAKA_LEAN_MOC ${CMAKE_BINARY_DIR}/lean_moc.sh)
file(WRITE ${TOVAKA_LEAN_MOC}.in
"#!/bin/sh
# Written by cmake/lean_moc.cmake: runs moc without the include folders that hold nothing moc needs.
for arg do
  shift
  case \"$arg\" in
${_tovaka_moc_patterns}    *) set -- \"$@\" \"$arg\" ;;
  esac
done
exec \"${_tovaka_moc}\" \"$@\"
")
file(COPY_FILE ${TOVAKA_LEAN_MOC}.in ${TOVAKA_LEAN_MOC} ONLY_IF_DIFFERENT)
file(CHMOD ${TOVAKA_LEAN_MOC} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ
  WORLD_EXECUTE)

function(tovaka_lean_moc)
  if(_tovaka_moc)
    set_target_properties(${ARGN} PROPERTIES AUTOMOC_EXECUTABLE ${TOVAKA_LEAN_MOC})
  endif()
endfunction()
