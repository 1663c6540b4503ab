#include <gtest/gtest.h>

#ifdef __SANITIZE_ADDRESS__
// LeakSanitizer's tracer crashed reading the dynamic TLS it had recorded for the graphics driver's
// modules (a bad block range, "Tracer caught signal 11") after OpenGL ES tests had passed. Without
// the interception those blocks are plain heap blocks that the thread's TLS reaches anyway.
// Weak, so a program with options of its own keeps them.
extern "C" __attribute__((weak)) const char* __asan_default_options();
extern "C" __attribute__((weak)) const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
