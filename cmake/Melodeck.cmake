# Build-wide flags and the small set of functions every module uses to declare
# its tests, fuzz targets, benchmarks and the files of the program directory.

# native and native32 build the portable code with its unit tests and fuzz replays.
set(MELODECK_NATIVE_TESTS OFF)
if(MELODECK_TARGET STREQUAL "native" OR MELODECK_TARGET STREQUAL "native32")
  set(MELODECK_NATIVE_TESTS ON)
endif()

set(MELODECK_WINDOWS OFF)
if(MELODECK_TARGET STREQUAL "win64" OR MELODECK_TARGET STREQUAL "win32")
  set(MELODECK_WINDOWS ON)
endif()
# Only the 64-bit Windows build runs here (under Wine); the 32-bit one is built, not run.
set(MELODECK_RUNS_WINDOWS_TESTS OFF)
if(MELODECK_TARGET STREQUAL "win64")
  set(MELODECK_RUNS_WINDOWS_TESTS ON)
endif()

add_compile_options(-Wall -Wextra -Wshadow)
if(MELODECK_WERROR)
  add_compile_options(-Werror)
endif()

# The program directory: the player, the engine, the plug-ins, skins and the rest,
# laid out exactly as installed. Tests get their own directory.
set(MELODECK_PROGRAM_DIR "${CMAKE_BINARY_DIR}/program")
set(MELODECK_TEST_BIN_DIR "${CMAKE_BINARY_DIR}/tests")
# Stand-in engines (PLAYER.DLL), one folder per variant.
set(MELODECK_FAKE_ENGINE_DIR "${MELODECK_TEST_BIN_DIR}/fake_engine")
set(MELODECK_TEST_TMP_DIR "${CMAKE_BINARY_DIR}/testtmp")
file(MAKE_DIRECTORY "${MELODECK_TEST_TMP_DIR}")
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${MELODECK_PROGRAM_DIR}")

if(MELODECK_TARGET STREQUAL "native")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(MELODECK_TARGET STREQUAL "native32")
  # AddressSanitizer cannot run under the emulator; UBSan can.
  set(_san -fsanitize=undefined -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
elseif(MELODECK_TARGET STREQUAL "fuzz")
  set(_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san} -DMELODECK_FUZZING=1)
  add_link_options(-fsanitize=address,undefined)
elseif(MELODECK_WINDOWS)
  add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX)
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--dynamicbase -Wl,--nxcompat)
  if(MELODECK_TARGET STREQUAL "win64")
    add_link_options(-Wl,--high-entropy-va)
  else()
    # Both Windows targets may rely on SSE2.
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
endif()

# Paths handed to tests. Windows programs under Wine see the Linux root as drive Z:.
function(_melodeck_test_paths target windows)
  set(prefix "")
  if(windows)
    set(prefix "Z:")
  endif()
  target_compile_definitions(${target} PRIVATE
    MELODECK_SHARED_DIR="${prefix}${MELODECK_SHARED_DIR}"
    MELODECK_SOURCE_DIR="${prefix}${CMAKE_SOURCE_DIR}"
    MELODECK_PROGRAM_DIR="${prefix}${MELODECK_PROGRAM_DIR}"
    MELODECK_TEST_TMP_DIR="${prefix}${MELODECK_TEST_TMP_DIR}"
    MELODECK_CAPTURE_FILE="${prefix}${CMAKE_BINARY_DIR}/wine/capture/played.raw")
endfunction()

macro(melodeck_setup_test_frameworks)
  set(MELODECK_HAS_GTEST OFF)
  if(MELODECK_NATIVE_TESTS OR MELODECK_RUNS_WINDOWS_TESTS)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
    include(GoogleTest)
    set(MELODECK_HAS_GTEST ON)
  endif()
  if(MELODECK_RUNS_WINDOWS_TESTS)
    # CTest runs every Windows test program through Wine (tools/wine-run).
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/tools/wine-run;${CMAKE_BINARY_DIR}")
    # The Wine session (display, prefix, audio capture) is a CTest fixture shared
    # by every Windows test; its start and stop are tests of their own.
    add_test(NAME wine_session_start
      COMMAND "${CMAKE_SOURCE_DIR}/tools/wine-session" start "${CMAKE_BINARY_DIR}")
    add_test(NAME wine_session_stop
      COMMAND "${CMAKE_SOURCE_DIR}/tools/wine-session" stop "${CMAKE_BINARY_DIR}")
    set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine LABELS session TIMEOUT 300)
    set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine LABELS session TIMEOUT 60)
  endif()
endmacro()

# melodeck_native_test(name SOURCES ... [LIBS ...])
# A GoogleTest program for portable code, built and run natively under ASan/UBSan
# (and as a 32-bit program under the emulator, UBSan only, in native32).
function(melodeck_native_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MELODECK_NATIVE_TESTS)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${MELODECK_TEST_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  _melodeck_test_paths(${name} OFF)
  gtest_discover_tests(${name} PROPERTIES LABELS native DISCOVERY_TIMEOUT 120)
endfunction()

# melodeck_windows_test(name SOURCES ... [LIBS ...] [LABEL wine|e2e] [TIMEOUT seconds])
# A GoogleTest program built for Windows and run as one test under Wine
# (one Wine process per program, not per case).
function(melodeck_windows_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT MELODECK_RUNS_WINDOWS_TESTS)
    return()
  endif()
  if(NOT T_LABEL)
    set(T_LABEL wine)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${MELODECK_TEST_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} melodeck_wintest GTest::gmock GTest::gtest_main)
  _melodeck_test_paths(${name} ON)
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES LABELS ${T_LABEL} FIXTURES_REQUIRED wine
                       RESOURCE_LOCK wine TIMEOUT ${T_TIMEOUT})
endfunction()

# melodeck_fuzz_target(name SOURCES ... [LIBS ...] [CORPUS dir ...] [DICT file])
# The source defines LLVMFuzzerTestOneInput. The fuzz build makes a libFuzzer
# program; the native build replays every file of the CORPUS folders (seeds and
# kept crash inputs) through it as a regression test.
function(melodeck_fuzz_target name)
  cmake_parse_arguments(F "" "DICT" "SOURCES;LIBS;CORPUS" ${ARGN})
  if(MELODECK_TARGET STREQUAL "fuzz")
    add_executable(${name} ${F_SOURCES})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzzers")
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    list(JOIN F_CORPUS " " corpus)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzzers/${name}.conf" "dict=${F_DICT}\ncorpus=${corpus}\n")
  elseif(MELODECK_NATIVE_TESTS)
    add_executable(${name}_replay ${F_SOURCES} "${CMAKE_SOURCE_DIR}/src/testing/fuzz_replay_main.cpp")
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${MELODECK_TEST_BIN_DIR}")
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS native TIMEOUT 600)
  endif()
endfunction()

# melodeck_benchmark(name SOURCES ... [LIBS ...]): a Google Benchmark program.
# melodeck_bench_script(script): a script run by `make bench` with BUILD_DIR set
# (it compares our programs with the reference tools side by side).
function(melodeck_benchmark name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT MELODECK_TARGET STREQUAL "bench")
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/benchmarks")
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  _melodeck_test_paths(${name} OFF)
endfunction()

function(melodeck_bench_script script)
  if(MELODECK_TARGET STREQUAL "bench")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/benchmarks")
    get_filename_component(abs "${script}" ABSOLUTE)
    get_filename_component(base "${script}" NAME)
    file(WRITE "${CMAKE_BINARY_DIR}/benchmarks/${base}.script" "${abs}\n")
  endif()
endfunction()

# melodeck_program_target(target [SUBDIR dir]): a product executable or library
# that belongs in the program directory (and so in the distribution).
function(melodeck_program_target target)
  cmake_parse_arguments(P "" "SUBDIR" "" ${ARGN})
  if(P_SUBDIR)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${MELODECK_PROGRAM_DIR}/${P_SUBDIR}")
  else()
    set(P_SUBDIR ".")
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION "${P_SUBDIR}" COMPONENT program
                            LIBRARY DESTINATION "${P_SUBDIR}" COMPONENT program)
  set_property(GLOBAL APPEND PROPERTY MELODECK_PROGRAM_TARGETS ${target})
endfunction()

# melodeck_program_files(DESTINATION dir FILES ...): data files copied into the
# program directory at build time and installed with the distribution.
function(melodeck_program_files)
  cmake_parse_arguments(P "" "DESTINATION" "FILES" ${ARGN})
  if(NOT MELODECK_WINDOWS)
    return()
  endif()
  set(outputs "")
  foreach(f ${P_FILES})
    get_filename_component(abs "${f}" ABSOLUTE)
    get_filename_component(base "${f}" NAME)
    set(out "${MELODECK_PROGRAM_DIR}/${P_DESTINATION}/${base}")
    add_custom_command(OUTPUT "${out}" COMMAND ${CMAKE_COMMAND} -E copy "${abs}" "${out}" DEPENDS "${abs}" VERBATIM)
    list(APPEND outputs "${out}")
    install(FILES "${abs}" DESTINATION "${P_DESTINATION}" COMPONENT program)
  endforeach()
  # The copies must be made by a target of the same directory as their commands.
  get_property(count GLOBAL PROPERTY MELODECK_PROGRAM_FILE_TARGETS)
  list(LENGTH count n)
  add_custom_target(program_files_${n} ALL DEPENDS ${outputs})
  set_property(GLOBAL APPEND PROPERTY MELODECK_PROGRAM_FILE_TARGETS program_files_${n})
endfunction()

# The distribution folder: setup.exe and its pictures (install component
# "setup") beside Data\, which holds the whole program directory (component
# "program"). `make dist` zips it; the build lays it out under
# build/<preset>/distribution/Melodeck for the end-to-end test.
set(MELODECK_DISTRIBUTION_DIR "${CMAKE_BINARY_DIR}/distribution/Melodeck")

# melodeck_setup_target(target FILES ...): the setup program and the files beside it.
function(melodeck_setup_target target)
  cmake_parse_arguments(S "" "" "FILES" ${ARGN})
  install(TARGETS ${target} RUNTIME DESTINATION "." COMPONENT setup)
  install(FILES ${S_FILES} DESTINATION "." COMPONENT setup)
  set_property(GLOBAL APPEND PROPERTY MELODECK_SETUP_TARGETS ${target})
endfunction()

function(_melodeck_distribution_folder)
  if(NOT MELODECK_WINDOWS)
    return()
  endif()
  get_property(programs GLOBAL PROPERTY MELODECK_PROGRAM_TARGETS)
  get_property(files GLOBAL PROPERTY MELODECK_PROGRAM_FILE_TARGETS)
  get_property(setup GLOBAL PROPERTY MELODECK_SETUP_TARGETS)
  if(NOT setup)
    return()
  endif()
  add_custom_target(distribution_folder ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${MELODECK_DISTRIBUTION_DIR}"
    COMMAND ${CMAKE_COMMAND} --install "${CMAKE_BINARY_DIR}" --prefix "${MELODECK_DISTRIBUTION_DIR}/Data"
            --component program
    COMMAND ${CMAKE_COMMAND} --install "${CMAKE_BINARY_DIR}" --prefix "${MELODECK_DISTRIBUTION_DIR}"
            --component setup
    COMMENT "Laying out the distribution folder" VERBATIM)
  add_dependencies(distribution_folder ${programs} ${files} ${setup})
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _melodeck_distribution_folder)
