# Checked builds: sanitizers for everything built here, and libFuzzer targets.
#   -DORBELA_SANITIZE=address,undefined   AddressSanitizer + UndefinedBehaviorSanitizer (any -fsanitize= list)
#   -DORBELA_SANITIZE=thread              ThreadSanitizer
#   -DORBELA_FUZZ=ON                      the fuzz targets of server/fuzz and host/fuzz (needs clang)
set(ORBELA_SANITIZE "" CACHE STRING "Sanitizers to build with (a -fsanitize= list: address,undefined or thread)")
option(ORBELA_FUZZ "Build the libFuzzer targets (clang only)" OFF)

# Clang before 19 announces concepts as 201907 although it implements what libstdc++ 12's <expected> needs
# (conditionally trivial special members, clang 16 on): announce them as complete so std::expected is there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 16)
    message(FATAL_ERROR "clang ${CMAKE_CXX_COMPILER_VERSION} cannot build std::expected; use clang++-16 (Debian clang-16)")
  endif()
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L> $<$<COMPILE_LANGUAGE:CXX>:-Wno-macro-redefined>)
endif()

if(ORBELA_SANITIZE)
  # A sanitizer report fails the process at once, so a test that trips one fails.
  # Line tables are all a sanitizer report needs for its stack traces, and cost far less to build than full -g.
  set(_flags -fsanitize=${ORBELA_SANITIZE} -fno-omit-frame-pointer -gline-tables-only)
  if(ORBELA_SANITIZE MATCHES "undefined")
    list(APPEND _flags -fno-sanitize-recover=all)
  endif()
  add_compile_options(${_flags})
  add_link_options(-fsanitize=${ORBELA_SANITIZE})
  message(STATUS "Sanitizers: ${ORBELA_SANITIZE}")
endif()

if(ORBELA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORBELA_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # Coverage for the fuzzer in every library; the fuzz executables link libFuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# A libFuzzer target `name` from `sources`, plus a test that replays its seed corpus `corpus` (a directory).
function(orbela_fuzz_target name corpus)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${F_INCLUDES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  set_property(GLOBAL APPEND PROPERTY ORBELA_FUZZ_TARGETS ${name})
  set_property(GLOBAL APPEND PROPERTY ORBELA_FUZZ_CORPORA "${name}=${corpus}")
  # Replaying runs every seed once; a crash, a leak or a sanitizer report fails it.
  add_test(NAME fuzz_corpus.${name} COMMAND ${name} -runs=0 -detect_leaks=1 "${corpus}")
  set_tests_properties(fuzz_corpus.${name} PROPERTIES LABELS fuzz)
endfunction()

# Writes <build>/fuzz/targets.txt ("name corpus-dir" per line) for `make fuzz`; call once every target exists.
function(orbela_fuzz_manifest)
  get_property(_corpora GLOBAL PROPERTY ORBELA_FUZZ_CORPORA)
  set(_text "")
  foreach(_pair IN LISTS _corpora)
    string(REPLACE "=" " " _line "${_pair}")
    string(APPEND _text "${_line}\n")
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/fuzz/targets.txt" "${_text}")
endfunction()
