#pragma once

// The graphics devices the player can make for the shell's rendering-API selection.
void RegisterPlayerGfxDeviceCreators();
