#pragma once
// The built-in font of the built-in resources ("Arial.ttf", local id 10102): a dynamic font that
// carries DejaVu Sans (from the build machine's DejaVu fonts) and names it, with its glyph texture
// (10103) and its material (10100) on the built-in "Font.shader" (10101, written with the shaders). Fonts that name "DejaVu Sans" find their glyphs in it when the system has no such font.

#include <string>
#include <vector>

struct SerializedFileLayout;

// The DejaVu Sans file the built-in font embeds.
inline constexpr const char kBuiltinFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The ascent and line spacing of a font file's face at a size, from its design metrics; false when
// the bytes hold no readable face.
bool ReadFontMetrics(const std::vector<char>& bytes, int fontSize, float& ascent, float& lineSpacing);

// The bytes of a font file with its face's ascent and line spacing at the size; false, with an
// error naming the file, when it cannot be read or holds no readable face.
bool ReadFontFile(const char* path, int fontSize, std::vector<char>& bytes, float& ascent, float& lineSpacing);

// Adds the font, its texture and its material; false, with an error, when the font file cannot be read.
bool AddBuiltinFont(SerializedFileLayout& layout);
