/*
 * Reads the screen's size and density straight from the engine on each call; nothing is cached
 * here, so a caller that needs matching values over several steps should keep its own copy.
 */
#include "Scripts/QuarnEngine/Screen.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::ClassBuilder;
using QuarnEngine::Screen;

int32_t Screen::get_width() { return QuarnEngine::ICalls::Screen_get_width(); }
int32_t Screen::get_height() { return QuarnEngine::ICalls::Screen_get_height(); }
float Screen::get_dpi() { return QuarnEngine::ICalls::Screen_get_dpi(); }

OXBIND_DEFINE_CLASS(QuarnEngine, Screen)
void Screen::Bind(ClassBuilder<Screen>& c)
{
    // The three properties are bound with a getter alone.
    c.Property("width", &Screen::get_width).AccessorAttribute<WrapperlessIcall>();
    c.Property("height", &Screen::get_height).AccessorAttribute<WrapperlessIcall>();
    c.Property("dpi", &Screen::get_dpi).AccessorAttribute<WrapperlessIcall>();
}
