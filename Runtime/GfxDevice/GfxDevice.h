#pragma once

// The graphics device. Declared here with what the settings managers ask of it; the device itself
// comes with the graphics device interface (issue 27), and programs that use it link it.

// Whether a graphics device exists.
bool IsGfxDevice();
