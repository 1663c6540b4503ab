// The engine's frame-rate callback, in a file of its own so that a program with its own recorder
// of engine callbacks links that one instead.

#include "Classes/QuarnAppController.h"

extern "C" void FramerateChange_QuarnCallback(int fps)
{
    if (QuarnAppController* app = GetAppController())
        app->CallbackFramerateChange(fps);
}
