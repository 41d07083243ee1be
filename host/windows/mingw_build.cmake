# Cross-compiles Windows programs with mingw-w64 beside the main build, whose toolchain stays the Linux one.
# Without the cross compiler nothing is built and the Windows tests report themselves skipped.
# Included by host/ and by tests/host/windows/; defines no targets itself.
find_program(TOVAKA_MINGW_CXX NAMES x86_64-w64-mingw32-g++-win32 x86_64-w64-mingw32-g++)
find_program(TOVAKA_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres)
if(TOVAKA_MINGW_CXX AND TOVAKA_MINGW_WINDRES)
  set(TOVAKA_MINGW_FOUND TRUE)
else()
  set(TOVAKA_MINGW_FOUND FALSE)
endif()

set(TOVAKA_WINDOWS_HOST_DIR ${CMAKE_CURRENT_LIST_DIR})
# Built by host/CMakeLists.txt.
set(TOVAKA_WINDOWS_PROGRAM ${CMAKE_BINARY_DIR}/windows/tovaka.exe)

# The host's Windows sources without the entry point, shared by the program and its tests.
set(TOVAKA_WINDOWS_HOST_SOURCES
  ${TOVAKA_WINDOWS_HOST_DIR}/../common/utf8_arguments.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/../common/window_placement.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/app_library_engine.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/command_line.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/console.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/engine_host_window.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/monitor_dpi.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/system_theme.cpp
  ${TOVAKA_WINDOWS_HOST_DIR}/win32_window.cpp)
set(TOVAKA_WINDOWS_HOST_LIBS -lole32 -lshell32 -ldwmapi -luser32 -lgdi32 -ladvapi32)

# tovaka_mingw_link(<target> OUTPUT <file> SOURCES <c++ files> [RESOURCES <rc file>] [INCLUDES <dirs>]
#                   [FLAGS <compile flags>] [LINK_FLAGS <flags>] [LIBS <libs>])
# One object per source, so ninja compiles them in parallel and again only when a source or header changed.
function(tovaka_mingw_link target)
  cmake_parse_arguments(ARG "" "OUTPUT;RESOURCES" "SOURCES;INCLUDES;FLAGS;LINK_FLAGS;LIBS" ${ARGN})
  set(object_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}.mingw)
  set(flags -std=c++20 -O1 ${TOVAKA_WARNING_FLAGS} -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX
    -D_WIN32_WINNT=0x0A00 ${ARG_FLAGS})
  foreach(dir ${ARG_INCLUDES})
    list(APPEND flags -I${dir})
  endforeach()
  set(objects)
  foreach(source ${ARG_SOURCES})
    get_filename_component(stem ${source} NAME_WE)
    set(object ${object_dir}/${stem}.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${TOVAKA_MINGW_CXX} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
      DEPENDS ${source} DEPFILE ${object}.d
      COMMENT "mingw-w64: ${stem}.cpp" VERBATIM)
    list(APPEND objects ${object})
  endforeach()
  if(ARG_RESOURCES)
    get_filename_component(rc_dir ${ARG_RESOURCES} DIRECTORY)
    file(GLOB rc_inputs ${rc_dir}/*)
    set(object ${object_dir}/resources.o)
    add_custom_command(OUTPUT ${object}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${object_dir}
      COMMAND ${TOVAKA_MINGW_WINDRES} -I${rc_dir}
        -DTOVAKA_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} -DTOVAKA_VERSION_MINOR=${PROJECT_VERSION_MINOR}
        -DTOVAKA_VERSION_PATCH=${PROJECT_VERSION_PATCH} ${ARG_RESOURCES} -O coff -o ${object}
      DEPENDS ${rc_inputs} COMMENT "mingw-w64: resources of ${target}" VERBATIM)
    list(APPEND objects ${object})
  endif()
  get_filename_component(output_dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${TOVAKA_MINGW_CXX} ${ARG_LINK_FLAGS} -static -o ${ARG_OUTPUT} ${objects} ${ARG_LIBS}
    DEPENDS ${objects} COMMENT "mingw-w64: linking ${ARG_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()
