/*
 * Checks at compile time that RectOffset stays exactly four packed integers.
 */
#include "Runtime/IMGUI/GUIStyle.h"

static_assert(sizeof(RectOffset) == 16, "a rectangle offset is stored as four int32");
