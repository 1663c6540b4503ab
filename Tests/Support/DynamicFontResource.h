#pragma once

// DejaVu Sans (the build machine's file that the built-in font embeds) as a dynamic font resource of
// a test scene, made as the data builder makes the built-in font: a glyph texture that carries
// texels (an empty one is refused at upload), the face's ascent and line spacing at the font's size
// (without them glyphs stand above their line), and optionally a material on the built-in font
// shader whose main texture is the glyph texture.

#include "Tests/Support/ScriptSceneFixture.h"

struct DynamicFontResource
{
    const char* path = "Fonts/Dynamic";
    const char* name = "Dynamic";
    const char* textureName = "Font Texture";
    int fontSize = 16;
    bool material = false;
};

SceneResource DejaVuDynamicFont(const DynamicFontResource& settings = {});
