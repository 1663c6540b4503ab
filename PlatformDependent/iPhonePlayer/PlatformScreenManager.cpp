// The screen manager the engine makes at start-up. Alone in its file: test programs that make
// their own screen manager link the rest of the platform layer without it.
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Runtime/Allocator/MemoryMacros.h"

ScreenManager* CreatePlatformScreenManager()
{
    return QUARN_NEW(ScreenManagerIPhone, kMemManager)();
}
