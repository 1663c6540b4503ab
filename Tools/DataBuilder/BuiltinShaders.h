#pragma once
// The engine's internal shaders in the shader language, by built-in resource name
// ("Internal-ErrorShader.shader", "Internal-Clear.shader", "Camera-DepthTexture.shader",
// "Camera-DepthNormalTexture.shader", "BlitCopy.shader", "Shadow-ScreenBlur.shader",
// "Shadow-ScreenBlurRotated.shader", "UI-Default.shader", ...). Null for any other name. The camera's
// two depth-texture shaders, the blit copy, the shadow blurs and the canvas shaders go into the shared
// assets, registered by name (AddDepthTextureShaders).

#include <string>

const char* GetBuiltinShaderText(const char* resourceName);

// The built-in resources file the player finds in its data folder ("quarn default resources"): the
// internal shaders, the sprite shader, the sprites' default material, the lights' resources
// (LightResources.h) and the built-in font (BuiltinFont.h) at the local ids the built-in resource
// list gives them. False, with an error,
// when the file cannot be written.
inline constexpr const char kBuiltinResourcesFileName[] = "quarn default resources";
// The sprites' default material in that file: what a sprite renderer draws with when the scene gives
// it no material of its own.
inline constexpr int kSpritesDefaultMaterialLocalID = 10754;
bool WriteBuiltinResources(const std::string& folder);
