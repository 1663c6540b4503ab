#pragma once
// The native side of the transition tests' animations, apart: the engine's animation headers and the
// script headers both claim QuarnEngine::Animation.

// A legacy Animation on the game object whose default clip `clipName` scales the object uniformly
// from `from` to `to` over `length` seconds.
void AddScaleAnimation(int gameObjectInstanceID, const char* clipName, float length, float from, float to);
float AnimationStateSpeed(int animationInstanceID, const char* stateName);
// The state's time over its length.
float AnimationStateNormalizedTime(int animationInstanceID, const char* stateName);

// A controller of one state `stateName` over a clip of `clipLength` seconds.
void GiveOneStateController(int animatorInstanceID, const char* stateName, float clipLength);
float AnimatorSpeed(int animatorInstanceID);
float AnimatorNormalizedTime(int animatorInstanceID);
