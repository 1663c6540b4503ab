#pragma once

// The FreeType faces of a dynamic font: those of its embedded font file and the system font faces it
// opened for its look-ups, keyed by family and style bits. FreeType's own types stay out of this
// header (faces are FT_FaceRec_ pointers).

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"

struct FT_FaceRec_;
class Font;

// The key of a face: family name and style bits (1 bold, 2 italic).
struct FontRef
{
    std::string family;
    int style = 0;

    FontRef() = default;
    FontRef(const std::string& f, int s) : family(f), style(s) {}
    bool operator<(const FontRef& other) const
    {
        const int c = family.compare(other.family);
        return c < 0 || (c == 0 && style < other.style);
    }
};

// Style bits of a face from FreeType's style flags (bold 2 gives 1, italic 1 gives 2).
inline int StyleBitsFromFaceFlags(long styleFlags)
{
    return int(((styleFlags << 1) & 2) | ((styleFlags >> 1) & 1));
}

typedef std::vector<PPtr<Font>, stl_allocator<PPtr<Font>, kMemFontId, 16> > FontFallbacks;
typedef std::vector<QuarnStr, stl_allocator<QuarnStr, kMemFontId, 16> > FontNames;

class DynamicFontData
{
public:
    DynamicFontData() = default;
    ~DynamicFontData();
    DynamicFontData(const DynamicFontData&) = delete;
    DynamicFontData& operator=(const DynamicFontData&) = delete;

    // Opens face 0 of the font file (and, for a bold or italic face, a second one for the plain
    // style). Faces opened from an earlier file are released first. False, with nothing opened, when
    // FreeType cannot read the bytes; `family` is the family the faces are stored under.
    bool OpenMemoryFaces(const unsigned char* data, size_t size, std::string& family);
    // Releases the faces of the embedded font file (their bytes are about to change).
    void ReleaseMemoryFaces();

    // The face stored for exactly this key (null ones included), then a fallback font's, then a
    // system font's, opened and remembered here (a failed open is remembered as null).
    FT_FaceRec_* GetFaceForFontRef(const FontRef& ref, const FontFallbacks& fallbacks);
    // A face of the key, or of its family's plain style, that has a glyph for the character.
    FT_FaceRec_* GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const FontFallbacks& fallbacks, unsigned ch);
    // The face to rasterise the character with: the names (whole, then without " Bold"/" Italic"),
    // then the fallback families; null when none has it.
    FT_FaceRec_* GetFaceForCharacter(const FontNames& names, const FontFallbacks& fallbacks, unsigned style, unsigned ch);

    // Whether a face is stored under the key (null ones included).
    bool HasFace(const FontRef& ref) const { return m_Faces.count(ref) != 0; }
    FT_FaceRec_* StoredFace(const FontRef& ref) const;
    size_t FaceCount() const { return m_Faces.size(); }

private:
    // Faces of a library that has ended were freed with it: forgotten, never released again.
    void ForgetFacesOfEndedLibrary();
    void Release(FT_FaceRec_* face);

    std::map<FontRef, FT_FaceRec_*> m_Faces;
    // The library generation the stored faces belong to.
    int m_Generation = 0;
    // The keys whose faces read the embedded file.
    std::vector<FontRef> m_MemoryFaces;
};

// Exposed for tests: a glyph bitmap's rows copied top row first into rows of `width` bytes,
// whatever the sign of the pitch (a negative pitch lists the rows bottom first).
void CopyBitmapTopRowFirst(const unsigned char* buffer, int pitch, unsigned width, unsigned rows, unsigned char* out);
