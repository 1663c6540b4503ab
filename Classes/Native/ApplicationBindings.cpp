// QuarnEngine.Screen: the screen manager's size and density.
#include "Classes/Native/BindingSignature.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
int Screen_Get_Custom_PropWidth()
{
    return GetScreenManager().GetWidth();
}

int Screen_Get_Custom_PropHeight()
{
    return GetScreenManager().GetHeight();
}

float Screen_Get_Custom_PropDpi()
{
    return GetScreenManager().GetDPI();
}
} // namespace

QUARN_ICALLS_APPLICATION(QUARN_DEFINE_ICALL_REGISTRAR)
