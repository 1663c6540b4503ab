#pragma once
// The mouse simulated from touches: once per frame, after the touch snapshot, n fingers hold the
// mouse keys 323 to 322 + n (at most three), their average position is the mouse position, and
// moves, drags, presses and releases of the first two buttons are queued as GUI events.

#include "Runtime/Input/InputEvent.h"

void SimulateMouseInput();
// The steps of SimulateMouseInput.
void SimulateInputEvents(const bool pressed[3]);
void CaptureEventMousePosition(InputEvent& event);
void GenerateAndSendInputDownUpEvent(InputEvent::MouseButton button, bool down);
