#pragma once
// The built-in GUI skin the GUI falls back to when a script sets none (sources in GUIStyleMeasure.cpp).

class MonoBehaviour;

// The built-in skin component of that mode (0..2), loaded on first need; only mode 0 has one.
MonoBehaviour* GetBuiltinSkin(int skinMode);
// Every mode gives the mode-0 skin.
MonoBehaviour* GetDefaultSkin(int skinMode);
