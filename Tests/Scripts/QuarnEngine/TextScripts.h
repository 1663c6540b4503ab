// Test scripts of text generation, fonts and text meshes: they note what they see.
#pragma once

#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace QuarnEngineTests
{
using namespace QuarnEngine;

// The text generator's reuse of layouts (native layouts detected through the native record), its
// validation warnings, counts and result lists, failures and disposal; fonts' facts; a text mesh's
// colour.
class TextTable : public MonoBehaviour
{
    OXBIND_CLASS(TextTable, MonoBehaviour)
public:
    void Start();
};

// Drawn on a real device: sets the font, colour and text of the text mesh "Label" (and its
// renderer's material to the font's), forces a rebuild of the font's glyph texture with a long
// text, then leaves one full block to draw; reads the screen text "Caption"'s material twice.
class TextMeshWriter : public MonoBehaviour
{
    OXBIND_CLASS(TextMeshWriter, MonoBehaviour)
public:
    void Start();
};
} // namespace QuarnEngineTests
