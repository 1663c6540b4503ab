#pragma once
// The built-in immediate-mode GUI skin "GameSkin/GameSkin.guiskin" (local id 11000): a script
// component of the engine's `GUISkin` script (its script asset at 12001) with every standard style,
// their small generated backgrounds (11001 to 11026) and the built-in font (10102).

struct SerializedFileLayout;

// Adds the skin, its script asset and its textures.
void AddBuiltinSkin(SerializedFileLayout& layout);
