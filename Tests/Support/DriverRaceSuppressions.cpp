// Under ThreadSanitizer, what happens inside the OpenGL ES driver is not reported.
//
// Mesa's software rasteriser runs threads of its own, and it tears down their mutexes and condition
// variables on the calling thread (inside a clear or a flush) while one of its threads may still be
// leaving them. The driver is not instrumented: the sanitizer sees only the calls it intercepts and
// reports the driver's own order as a race, on some runs and not others (more often when the
// processes share two cores). Every test program links this file: a report is left out when one of
// its stacks (an access, a mutex, a thread's creation, a heap block's allocation) passes through one
// of the driver's modules, as the loaded-module list of an OpenGL ES test program names them: the
// DRI module with the rasteriser, Mesa's EGL and dispatch libraries, and the LLVM library the
// rasteriser compiles shaders with. A race between accesses of the engine's own code is still
// reported, also on the render thread and in programs that draw.
#include "QuarnConfig.h"

#if QUARN_SANITIZE_THREAD

extern "C" const char* __tsan_default_suppressions();
extern "C" const char* __tsan_default_suppressions()
{
    return
        "race:swrast_dri.so\n"    "mutex:swrast_dri.so\n"    "deadlock:swrast_dri.so\n"    "thread:swrast_dri.so\n"
        "race:libEGL_mesa.so\n"   "mutex:libEGL_mesa.so\n"   "deadlock:libEGL_mesa.so\n"   "thread:libEGL_mesa.so\n"
        "race:libglapi.so\n"      "mutex:libglapi.so\n"      "deadlock:libglapi.so\n"      "thread:libglapi.so\n"
        "race:libLLVM\n"          "mutex:libLLVM\n"          "deadlock:libLLVM\n"          "thread:libLLVM\n";
}

#endif
