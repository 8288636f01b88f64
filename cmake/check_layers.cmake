cmake_minimum_required(VERSION 3.25)
# Holds every source file to the layer graph: a module includes only itself and
# the modules it may use; tests, fuzz targets and benchmarks may also include
# testing/ and engine/ (the engine's portable pieces, such as its WAV writer,
# make and check test material). Run as a test: cmake -DSOURCE_DIR=... -DLAYERS_FILE=... -P check_layers.cmake
# LAYERS_FILE has one line per module: "name: used used ...".

file(STRINGS "${LAYERS_FILE}" lines)
set(modules "")
foreach(line ${lines})
  string(REGEX MATCH "^([a-z_]+):(.*)$" _ "${line}")
  set(name "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" uses)
  string(REPLACE " " ";" uses "${uses}")
  list(APPEND modules ${name})
  set(uses_${name} ${name} ${uses})
endforeach()

set(faults 0)
foreach(module ${modules})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${module}/*.h" "${SOURCE_DIR}/src/${module}/*.cpp")
  foreach(source ${sources})
    file(RELATIVE_PATH relative "${SOURCE_DIR}" "${source}")
    set(allowed ${uses_${module}})
    if(relative MATCHES "/(tests|fuzz|bench)/")
      list(APPEND allowed testing engine)
    endif()
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    foreach(include ${includes})
      string(REGEX MATCH "\"([a-z_]+)/" _ "${include}")
      set(target "${CMAKE_MATCH_1}")
      if(target IN_LIST modules AND NOT target IN_LIST allowed)
        message("${relative}: ${module} may not include ${target}/ (${include})")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layer graph")
endif()
message("every include follows the layer graph")
