#pragma once

// The engine's raycast interface over the active physics scene, registered while the physics
// classes live.

void InitializeRaycastInterface();
void CleanupRaycastInterface();
