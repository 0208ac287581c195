# Strips an installed program, keeping its debug info in PREFIX/lib/debug/.build-id/xx/yyyy.debug,
# where gdb and debuginfod-style tools look it up by the program's build id.
#   cmake -DPROGRAM=FILE -DDEBUG_ROOT=DIR -P SplitDebug.cmake   (run by `cmake --install`)
find_program(OBJCOPY objcopy)
find_program(READELF readelf)
if(NOT OBJCOPY OR NOT READELF)
  message(STATUS "Not stripping ${PROGRAM}: objcopy or readelf is missing")
  return()
endif()
execute_process(COMMAND ${READELF} --sections ${PROGRAM} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
if(failed OR NOT sections MATCHES "\\.debug_info")
  return()  # nothing to split off
endif()
execute_process(COMMAND ${READELF} --notes ${PROGRAM} OUTPUT_VARIABLE notes)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
  message(FATAL_ERROR "${PROGRAM} has no build id to file its debug info under")
endif()
set(debug_file "${DEBUG_ROOT}/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
get_filename_component(debug_dir "${debug_file}" DIRECTORY)
file(MAKE_DIRECTORY "${debug_dir}")
message(STATUS "Splitting the debug info of ${PROGRAM} off to ${debug_file}")
execute_process(COMMAND ${OBJCOPY} --only-keep-debug --compress-debug-sections ${PROGRAM} ${debug_file}
                COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${OBJCOPY} --strip-debug --strip-unneeded ${PROGRAM} COMMAND_ERROR_IS_FATAL ANY)
