#pragma once
// What a GUI control shows: text, tooltip and image. Contents converted from script objects borrow
// the script strings for the length of the call.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/TextUtil.h"

class Texture;

struct GUIContent
{
    UTF16String m_Text;
    UTF16String m_Tooltip;
    PPtr<Texture> m_Image;
};
