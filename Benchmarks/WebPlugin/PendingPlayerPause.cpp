// Stand-in until issue 29 (the player loop's pause state). The program links the web view's object
// file only because it was first to define a shared library template instance, and that file calls
// the pause; nothing here runs it.

#include "PlatformDependent/iPhonePlayer/iPhoneMovie.h"

void SetPlayerPause(int) {}
