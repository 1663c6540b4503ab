// The platform questions the input field asks of Application.platform.
#pragma once

namespace QuarnEngine::UI::InputFieldPlatform
{
// iPhone, Android and BlackBerry: an on-screen keyboard's own field may stand in for the caret.
bool IsMobile();
// The Mac platforms, where Command rather than Control makes the shortcuts.
bool UsesCommandKey();
} // namespace QuarnEngine::UI::InputFieldPlatform
