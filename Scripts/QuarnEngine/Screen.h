// QuarnEngine.Screen: the size the shell last recorded for the game view and the screen density.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class Screen : public System::Object
{
    OXBIND_CLASS(Screen, System::Object)
public:
    static int32_t get_width();
    static int32_t get_height();
    // -1 for a device without an entry in the density table.
    static float get_dpi();
};
} // namespace QuarnEngine
