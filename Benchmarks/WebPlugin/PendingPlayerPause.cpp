// The player's pause state, for this benchmark alone: the program links the web view's object file
// only because it was first to define a shared library template instance, and that file calls the
// pause; the benchmark does not link the player, and nothing here runs it.

#include "PlatformDependent/iPhonePlayer/iPhoneMovie.h"

void SetPlayerPause(int) {}
