#pragma once
// The native side of the test scenes' animators, apart: the engine's animator header and the script
// headers both claim QuarnEngine::Animation.

// Gives the animator a controller of one state playing a clip of `clipLength` seconds, not looping.
void GiveOneStateController(int animatorInstanceID, float clipLength);
// The animator's current state's normalized time on layer 0, as the engine keeps it.
float AnimatorNormalizedTime(int animatorInstanceID);
float AnimatorSpeed(int animatorInstanceID);
