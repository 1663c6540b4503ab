# Helpers every CMakeLists.txt of the project uses.
#
#   quarn_library(<target> SOURCES ... [DEPS ...])
#       A static library of one module. DEPS are the modules it may include from;
#       anything not listed cannot be linked, so an upward include fails the build.
#   quarn_add_sources(<target> SOURCES ...)
#       Adds sources to a library defined elsewhere (QuarnFoundation is built from several folders).
#   quarn_test(<target> SOURCES ... [DEPS ...] [SANITIZE address thread] [NO_UNITY])
#       One GoogleTest executable; every test runs in its own process through CTest.
#       SANITIZE lists the sanitizer builds that also run this test program.
#       The sources are compiled up to 8 to a translation unit (QUARN_UNITY_TESTS), so the test
#       framework's headers are parsed once per batch: file-local names of one program's sources
#       must differ. NO_UNITY compiles them one by one.
#   quarn_benchmark(<target> SOURCES ... [DEPS ...])
#   quarn_executable(<target> SOURCES ... [DEPS ...])

function(quarn_add_subdirectories pattern)
  file(GLOB _lists RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${pattern})
  list(SORT _lists)
  foreach(_l IN LISTS _lists)
    get_filename_component(_d ${_l} DIRECTORY)
    if(_d STREQUAL "Tests/Support" AND NOT pattern STREQUAL "Tests/Support/CMakeLists.txt")
      continue()
    endif()
    if(_d STREQUAL "Benchmarks/Support" AND NOT pattern STREQUAL "Benchmarks/Support/CMakeLists.txt")
      continue()
    endif()
    add_subdirectory(${_d})
  endforeach()
endfunction()

function(quarn_library target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  target_link_libraries(${target} PUBLIC quarn_options ${A_DEPS} ${A_SYSTEM_DEPS})
endfunction()

function(quarn_add_sources target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;SYSTEM_DEPS" ${ARGN})
  set(_abs)
  foreach(_s IN LISTS A_SOURCES)
    list(APPEND _abs ${CMAKE_CURRENT_SOURCE_DIR}/${_s})
  endforeach()
  target_sources(${target} PRIVATE ${_abs})
  if(A_DEPS OR A_SYSTEM_DEPS)
    target_link_libraries(${target} PUBLIC ${A_DEPS} ${A_SYSTEM_DEPS})
  endif()
endfunction()

# Writes the batches of one test program as files of #includes. The paths are relative to the build
# folder, so a clone in another folder produces the same files and hits the same ccache entries.
function(_quarn_unity_batches target out)
  set(_batches)
  set(_content "")
  set(_n 0)
  set(_i 0)
  foreach(_s IN LISTS ARGN)
    get_filename_component(_abs ${_s} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_BINARY_DIR} ${_abs})
    string(APPEND _content "#include \"${_rel}\"\n")
    math(EXPR _n "${_n} + 1")
    list(LENGTH ARGN _total)
    math(EXPR _seen "${_i} * 8 + ${_n}")
    if(_n EQUAL 8 OR _seen EQUAL _total)
      set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_${_i}.cpp)
      file(CONFIGURE OUTPUT ${_file} CONTENT "${_content}")
      list(APPEND _batches ${_file})
      set(_content "")
      set(_n 0)
      math(EXPR _i "${_i} + 1")
    endif()
  endforeach()
  set(${out} ${_batches} PARENT_SCOPE)
endfunction()

function(quarn_test target)
  cmake_parse_arguments(A "NO_UNITY" "" "SOURCES;DEPS;SANITIZE" ${ARGN})
  list(LENGTH A_SOURCES _count)
  if(QUARN_UNITY_TESTS AND NOT A_NO_UNITY AND _count GREATER 1)
    _quarn_unity_batches(${target} _sources ${A_SOURCES})
    add_executable(${target} ${_sources})
    # Types of an anonymous namespace in an included source are still local to that one program.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  else()
    add_executable(${target} ${A_SOURCES})
  endif()
  # Test code is compiled at -O1 (a third less time than -O2, measured); the libraries it tests keep
  # the build's level.
  target_compile_options(${target} PRIVATE -O1)
  target_link_libraries(${target} PRIVATE quarn_options ${A_DEPS} GTest::gtest GTest::gmock)
  if(TARGET QuarnTestMain)
    target_link_libraries(${target} PRIVATE QuarnTestMain)
  else()
    target_link_libraries(${target} PRIVATE GTest::gtest_main)
  endif()
  set(_label "all")
  if(QUARN_SANITIZE AND QUARN_SANITIZE IN_LIST A_SANITIZE)
    set(_label ${QUARN_SANITIZE})
    set_property(GLOBAL APPEND PROPERTY QUARN_SANITIZER_TESTS ${target})
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 LABELS ${_label})
endfunction()

# The sanitizer builds compile and run only the test programs that asked for them.
function(quarn_finish_sanitizer_target)
  get_property(_t GLOBAL PROPERTY QUARN_SANITIZER_TESTS)
  add_custom_target(sanitizer-tests)
  if(_t)
    add_dependencies(sanitizer-tests ${_t})
  endif()
endfunction()

function(quarn_benchmark target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE quarn_options ${A_DEPS} benchmark::benchmark)
  if(TARGET QuarnBenchmarkMain)
    target_link_libraries(${target} PRIVATE QuarnBenchmarkMain)
  else()
    target_link_libraries(${target} PRIVATE benchmark::benchmark_main)
  endif()
endfunction()

function(quarn_executable target)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  target_link_libraries(${target} PRIVATE quarn_options ${A_DEPS})
endfunction()
