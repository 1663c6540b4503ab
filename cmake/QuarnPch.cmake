# Precompiled standard headers (QUARN_PCH): parsing the standard library is most of a translation
# unit's compile time. One precompiled header serves the code compiled with the library flags
# (libraries, benchmarks, tools, test support) and one the test programs, which also take the test
# framework's headers and compile at their own optimisation level (GCC drops a precompiled header
# built with other relevant options, silently unless -Winvalid-pch, which CMake adds).
# Only system headers belong here: a project header would make every edit of it rebuild everything.

# SDL's compile flags define _REENTRANT for the targets that use it, and GCC refuses a precompiled
# header built without it. glibc ignores it beside _GNU_SOURCE (which g++ defines), so every target
# gets it and one header fits all.
target_compile_definitions(quarn_options INTERFACE _REENTRANT)

set(QUARN_PCH_LIBRARY_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <functional>
  <iterator> <limits> <map> <memory> <mutex> <new> <set> <string> <string_view> <tuple> <type_traits>
  <unordered_map> <utility> <vector>)
set(QUARN_PCH_TEST_HEADERS ${QUARN_PCH_LIBRARY_HEADERS}
  <filesystem> <fstream> <random> <sstream> <thread> <gtest/gtest.h> <gmock/gmock.h>)

function(_quarn_pch_host target)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${target}.cpp CONTENT "// Hosts the precompiled header.\n")
  add_library(${target} STATIC ${PROJECT_BINARY_DIR}/${target}.cpp)
  target_link_libraries(${target} PRIVATE quarn_options)
  set(_headers)
  foreach(_h IN LISTS ARGN)
    list(APPEND _headers "$<$<COMPILE_LANGUAGE:CXX>:${_h}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# Every C++ target of <dir> and below, bar the hosts.
function(_quarn_cxx_targets dir out)
  set(_found)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$"
        AND NOT _t MATCHES "^QuarnPch(Library|Test)$")
      get_target_property(_sources ${_t} SOURCES)
      if(_sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
        list(APPEND _found ${_t})
      endif()
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    _quarn_cxx_targets(${_d} _sub)
    list(APPEND _found ${_sub})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Called once every target exists: the test programs and shared test code (recorded by quarn_test and
# quarn_test_support) take the test host's header, every other C++ target the library host's.
function(quarn_finish_pch)
  if(NOT QUARN_PCH)
    return()
  endif()
  _quarn_pch_host(QuarnPchLibrary ${QUARN_PCH_LIBRARY_HEADERS})
  _quarn_pch_host(QuarnPchTest ${QUARN_PCH_TEST_HEADERS})
  target_link_libraries(QuarnPchTest PRIVATE GTest::gtest GTest::gmock)
  _quarn_test_code_options(QuarnPchTest)
  get_property(_tests GLOBAL PROPERTY QUARN_TEST_PROGRAMS)
  _quarn_cxx_targets(${PROJECT_SOURCE_DIR} _targets)
  foreach(_t IN LISTS _targets)
    if(_t IN_LIST _tests)
      target_precompile_headers(${_t} REUSE_FROM QuarnPchTest)
    else()
      target_precompile_headers(${_t} REUSE_FROM QuarnPchLibrary)
    endif()
  endforeach()
endfunction()
