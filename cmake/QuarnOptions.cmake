# Compiler flags and build options shared by every target.
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
set(QUARN_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan+UBSan) or 'thread' (TSan)")
set_property(CACHE QUARN_SANITIZE PROPERTY STRINGS "" address thread)
option(QUARN_REPLACE_GLOBAL_NEW "Route the process-wide operator new/delete through the memory manager" ON)
option(QUARN_ENABLE_ASSERTS "Keep engine invariant assertions" ON)
option(QUARN_PCH "Precompile the standard and test framework headers (cmake/QuarnPch.cmake)" ON)
option(QUARN_BATCH_TESTS "Compile the sources of a test program together, up to 8 in one translation unit" ON)
option(QUARN_TEST_EACH_CASE "Register every test case as its own CTest entry (one process per case)" OFF)
# The analytics client's services ("host" or "host:port", no scheme); empty: the client contacts none.
set(QUARN_ANALYTICS_EVENTS_HOST "" CACHE STRING "Host of the analytics events service (empty: none)")
set(QUARN_ANALYTICS_CONFIG_HOST "" CACHE STRING "Host of the analytics configuration service (empty: none)")
# Benchmarks measure the optimised build; the sanitizer builds skip them unless asked.
if(QUARN_SANITIZE)
  option(QUARN_BUILD_BENCHMARKS "Build the Google Benchmark programs under Benchmarks/" OFF)
else()
  option(QUARN_BUILD_BENCHMARKS "Build the Google Benchmark programs under Benchmarks/" ON)
endif()

# Assertions stay on in the optimised build the tests run; -g1 (line tables) keeps compiles and
# links fast. The sanitizer builds compile the libraries at -O1, the level the sanitizers are meant
# for: the ASan tests take a third less CPU than at -O0, about what the slower compile costs (docs/build-speed.md).
if(QUARN_SANITIZE)
  set(_opt "-O1 -g1")
else()
  set(_opt "-O2 -g1")
endif()
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "${_opt}" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "${_opt}" CACHE STRING "" FORCE)

if(QUARN_SANITIZE)
  # The sanitizers bring their own allocator; ours must step aside.
  set(QUARN_REPLACE_GLOBAL_NEW OFF CACHE BOOL "" FORCE)
endif()

# ccache with the source root as its base directory and the root mapped out of debug information
# and __FILE__, so a clone in another folder (CI) reuses the work tree's cache. The launcher sets the
# base directory itself: the user's ccache configuration does not need to know about the project.
# It also sets the sloppiness ccache needs to cache compiles that use a precompiled header.
# Every compile hashes the precompiled header it uses (69 and 126 MB) before it may hit: the inode
# cache keeps each file's hash while the file is unchanged, so a folder hashes its headers once
# (101 hits took 1.1 to 2.3 s of CPU instead of 19.7). The depend mode takes the headers a compile
# read from the compiler's dependency file instead of running the preprocessor a second time on
# each miss (docs/build-speed.md).
find_program(QUARN_CCACHE ccache)
if(QUARN_CCACHE)
  set(_launcher ${PROJECT_BINARY_DIR}/ccache-launcher)
  file(CONFIGURE OUTPUT ${_launcher}
    CONTENT "#!/bin/sh\nCCACHE_BASEDIR='@PROJECT_SOURCE_DIR@' CCACHE_SLOPPINESS=pch_defines,time_macros CCACHE_INODECACHE=true CCACHE_DEPEND=true exec '@QUARN_CCACHE@' \"$@\"\n" @ONLY)
  file(CHMOD ${_launcher} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
  # clang stamps a precompiled header with its build time, which ccache cannot hash.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  endif()
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)

# The linker: lld (Debian's lld package), one thread per link since ninja runs the links side by
# side, links a test program with half the CPU of gold (1.2 s instead of 2.5 for a data-folder
# program, compressed line tables included); gold, which binutils ships, when lld is missing. gold
# took half the time of the default linker; not for clang's sanitizer run times, which gold warns
# about symbol by symbol.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUARN_HAVE_LLD)
check_linker_flag(CXX -fuse-ld=gold QUARN_HAVE_GOLD)
if(QUARN_HAVE_LLD)
  add_link_options(-fuse-ld=lld -Wl,--threads=1)
elseif(QUARN_HAVE_GOLD AND NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND QUARN_SANITIZE))
  add_link_options(-fuse-ld=gold)
endif()
# The C++ run time first on the line, where an archive member may be taken for a symbol whatever
# the order of the libraries (lld), or where every object that uses the standard library's string
# members carries a copy of them (clang): a later library's use of one (a string's destructor) is
# then satisfied by the run time, not by an engine object that also holds one, which would bring
# that object's own references into the program, as the traditional linkers never do.
if(QUARN_HAVE_LLD OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_link_options(-lstdc++)
endif()

# Each test program links the engine statically, so a build folder is mostly executables: compressed
# line tables, and under ASan a fixed-address program (no run-time relocation of its instrumented
# globals), keep a full ./test.sh within the disk a CI machine has (README "Set-up and use").
check_linker_flag(CXX -Wl,--compress-debug-sections=zlib QUARN_HAVE_COMPRESSED_DEBUG)
if(QUARN_HAVE_COMPRESSED_DEBUG)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()
if(QUARN_SANITIZE STREQUAL "address")
  add_link_options(-no-pie)
endif()

add_library(quarn_options INTERFACE)
target_compile_options(quarn_options INTERFACE
  -Wall -Wextra -Wmissing-declarations -ffp-contract=off -fno-strict-aliasing)
target_include_directories(quarn_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# ASan checks each access through a call instead of inline code: the same checks, less code to
# generate (docs/build-speed.md). No vptr check: the run time's generic classes whose instances
# share one C++ body (delegates, invokable calls) are called through typed facades that add no data,
# so every such call would be reported although the object is exactly what the call expects.
if(QUARN_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(_san_compile --param=asan-instrumentation-with-call-threshold=0)
  else()
    set(_san_compile "SHELL:-mllvm -asan-instrumentation-with-call-threshold=0")
    # clang's function-type check puts the function's type before its code, as a distance from the
    # function. clang 14 copies that word into the resume and destroy parts it splits off a
    # coroutine, still measured from the coroutine: when the coroutine is a template's or an inline
    # function's (a section of its own), the assembler cannot write the distance ("Cannot represent
    # a difference across sections"). A compiler that fails on such a coroutine leaves the ones in
    # QuarnSanitizeIgnore.txt out of that check; everything else keeps it.
    include(CMakePushCheckState)
    include(CheckCXXSourceCompiles)
    cmake_push_check_state(RESET)
    set(CMAKE_REQUIRED_FLAGS "-std=c++20 -fsanitize=function")
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    check_cxx_source_compiles([[
      #include <coroutine>
      struct Task {
        struct promise_type {
          Task get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
          std::suspend_always initial_suspend() { return {}; }
          std::suspend_always final_suspend() noexcept { return {}; }
          void return_void() {}
          void unhandled_exception() {}
        };
        std::coroutine_handle<promise_type> handle;
      };
      void Keep(Task);
      template <class T> struct Runner { static Task Run(T n) { for (T i = 0; i < n; ++i) co_await std::suspend_always{}; } };
      void Start() { Keep(Runner<int>::Run(1)); }
    ]] QUARN_FUNCTION_CHECK_TEMPLATE_COROUTINES)
    unset(CMAKE_TRY_COMPILE_TARGET_TYPE)
    cmake_pop_check_state()
    if(NOT QUARN_FUNCTION_CHECK_TEMPLATE_COROUTINES)
      list(APPEND _san_compile -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/QuarnSanitizeIgnore.txt)
    endif()
  endif()
elseif(QUARN_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(QUARN_SANITIZE)
  message(FATAL_ERROR "QUARN_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(_san)
  target_compile_options(quarn_options INTERFACE ${_san} ${_san_compile})
  target_link_options(quarn_options INTERFACE ${_san})
endif()

foreach(_opt QUARN_REPLACE_GLOBAL_NEW QUARN_ENABLE_ASSERTS)
  if(${_opt})
    set(${_opt}_01 1)
  else()
    set(${_opt}_01 0)
  endif()
endforeach()
set(QUARN_SANITIZE_ADDRESS_01 0)
set(QUARN_SANITIZE_THREAD_01 0)
if(QUARN_SANITIZE STREQUAL "address")
  set(QUARN_SANITIZE_ADDRESS_01 1)
elseif(QUARN_SANITIZE STREQUAL "thread")
  set(QUARN_SANITIZE_THREAD_01 1)
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/QuarnConfig.h.in ${PROJECT_BINARY_DIR}/generated/QuarnConfig.h @ONLY)
