// The platform questions the input field asks of Application.platform, and its copy buffer.
#pragma once

#include "Platform/Oxbind/String.h"

namespace QuarnEngine::UI::InputFieldPlatform
{
// iPhone, Android and BlackBerry: an on-screen keyboard's own field may stand in for the caret.
bool IsMobile();
// The Mac platforms, where Command rather than Control makes the shortcuts.
bool UsesCommandKey();

// Stand-in for the immediate-mode GUI's TextEditor and the system copy buffer (issues 143 and 147
// replace it): a process-wide string. Reading pastes, writing copies.
Oxbind::Ref<System::String> GetCopyBuffer();
void SetCopyBuffer(Oxbind::Ref<System::String> value);
} // namespace QuarnEngine::UI::InputFieldPlatform
