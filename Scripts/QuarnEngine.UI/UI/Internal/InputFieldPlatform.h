// The platform questions the input field asks of Application.platform, and the copy buffer.
#pragma once

#include "Platform/Oxbind/String.h"

namespace QuarnEngine::UI::InputFieldPlatform
{
// iPhone, Android and BlackBerry: an on-screen keyboard's own field may stand in for the caret.
bool IsMobile();
// The Mac platforms, where Command rather than Control makes the shortcuts.
bool UsesCommandKey();

// The system copy buffer (GUIUtility.systemCopyBuffer), read and written directly: a stand-in for
// the throw-away TextEditor that pastes it and copies into it (issue 147 replaces it).
Oxbind::Ref<System::String> GetCopyBuffer();
void SetCopyBuffer(Oxbind::Ref<System::String> value);
} // namespace QuarnEngine::UI::InputFieldPlatform
