// The rasterising half of a dynamic font: the FreeType library, the faces of each font and the
// choice of face per character, and glyph images with their placement and advance.

#include "Runtime/Filters/Misc/DynamicFontFreeType.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/FontFileCheck.h"
#include "Runtime/Filters/Misc/FreeTypeMemory.h"

#include FT_BITMAP_H
#include "Runtime/Filters/Misc/GetFonts.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Null before InitializeClass, after CleanupClass and after a failed start, so code that opens or
// frees faces tests it first.
FT_Library gLibrary = nullptr;
bool gLibraryInitialized = false;
// Goes up at each start and each end of the library: the first InitializeClass makes it 1, the
// CleanupClass after it 2. A DynamicFontData whose own number differs holds pointers into a
// library that is gone.
int gLibraryGeneration = 0;

// Glyph images that are not 8-bit grey are converted into this one.
FT_Bitmap gConversionBitmap;
// Set once FT_Bitmap_Init has run, so the bitmap is set up on first need and CleanupClass releases
// it only if it was ever used.
bool gConversionBitmapExists = false;
// Rows of a negative-pitch image, turned top row first.
std::vector<unsigned char, stl_allocator<unsigned char, kMemFontId, 16> > gTurnedRows;

const char kUnreadableFontName[] = "Unreadeable font name.";

// The result serves twice in GetCharacterBitmap: as the load flags, and through
// FT_LOAD_TARGET_MODE as the render mode. Modes 0, 1 and 3 therefore render 8-bit grey and differ
// only in hinting, while mode 2 renders one bit per pixel and goes through the conversion bitmap.
FT_Int32 GetLoadTarget(int renderingMode)
{
    switch (renderingMode)
    {
        case 0:
        case 3:
            return FT_LOAD_NO_HINTING;
        case 1:
            return FT_LOAD_DEFAULT;
        case 2:
            return FT_LOAD_TARGET_MONO;
        default:
            ErrorString("Unknown font rendering mode.");
            return FT_LOAD_NO_HINTING;
    }
}

} // namespace

FT_Library GetFreeTypeLibrary()
{
    return gLibrary;
}

int GetFreeTypeLibraryGeneration()
{
    return gLibraryGeneration;
}

// `out` must hold width * rows bytes, and the padding at the end of each source row is dropped.
// With pitch -4, width 3 and 2 rows, output row 0 is read from byte 4 and output row 1 from byte
// 0.
void CopyBitmapTopRowFirst(const unsigned char* buffer, int pitch, unsigned width, unsigned rows, unsigned char* out)
{
    // Widened before the negation, because the lowest int has no positive counterpart in 32 bits.
    const size_t stride = size_t(pitch < 0 ? -int64_t(pitch) : int64_t(pitch));
    for (unsigned row = 0; row < rows; ++row)
    {
        // A negative pitch lists the rows bottom first.
        const unsigned source = pitch < 0 ? rows - 1 - row : row;
        std::memcpy(out + size_t(row) * width, buffer + size_t(source) * stride, width);
    }
}

// ---- Library ----

void Font::InitializeClass()
{
    GetFontsManager::StaticInitialize();
    FT_MemoryRec_ memory;
    memory.user = nullptr;
    memory.alloc = &FTAlloc;
    memory.free = &FTFree;
    memory.realloc = &FTRealloc;
    gLibrary = nullptr;
    if (Quarn_FT_Init_FreeType(&gLibrary, &memory) != 0)
    {
        ErrorString("Could not initialize FreeType");
        gLibrary = nullptr;
    }
    // Raised after a failed start too, so faces of an earlier library are forgotten in either
    // case.
    ++gLibraryGeneration;
    gLibraryInitialized = true;
}

// The order matters: the conversion bitmap is freed through the library, so it goes while the
// library still lives. Raising the generation afterwards tells each DynamicFontData that outlives
// this call that its faces are already gone.
void Font::CleanupClass()
{
    if (gConversionBitmapExists)
    {
        FT_Bitmap_Done(gLibrary, &gConversionBitmap);
        gConversionBitmapExists = false;
    }
    gTurnedRows.clear();
    // clear() keeps the capacity; this asks for the memory itself back, as the vector is a global
    // that lives on after the cleanup.
    gTurnedRows.shrink_to_fit();
    if (gLibraryInitialized)
    {
        Quarn_FT_Done_FreeType(gLibrary);
        gLibrary = nullptr;
        ++gLibraryGeneration;
        gLibraryInitialized = false;
    }
    DynamicFontMap::StaticDestroy();
    GetFontsManager::StaticDestroy();
}

// ---- Faces of one font ----

DynamicFontData::~DynamicFontData()
{
    // Must come before the loop: a font destroyed after CleanupClass would otherwise pass freed
    // faces to FT_Done_Face.
    ForgetFacesOfEndedLibrary();
    for (auto& entry : m_Faces)
        Release(entry.second);
    m_Faces.clear();
}

// Drops the pointers without FT_Done_Face and takes over the current generation, so the next
// look-up opens its faces afresh.
void DynamicFontData::ForgetFacesOfEndedLibrary()
{
    if (m_Generation != gLibraryGeneration)
    {
        m_Faces.clear();
        m_MemoryFaces.clear();
        m_Generation = gLibraryGeneration;
    }
}

void DynamicFontData::Release(FT_FaceRec_* face)
{
    // Null faces are normal here, since a system font that failed to open is stored as null.
    if (face != nullptr && gLibrary != nullptr)
        FT_Done_Face(face);
}

// Null means either no entry or a remembered failure; HasFace tells the two apart.
FT_FaceRec_* DynamicFontData::StoredFace(const FontRef& ref) const
{
    std::map<FontRef, FT_FaceRec_*>::const_iterator it = m_Faces.find(ref);
    return it != m_Faces.end() ? it->second : nullptr;
}

// Touches only the keys listed in m_MemoryFaces; faces opened from system font files stay in the
// map for later look-ups.
void DynamicFontData::ReleaseMemoryFaces()
{
    for (const FontRef& ref : m_MemoryFaces)
    {
        std::map<FontRef, FT_FaceRec_*>::iterator it = m_Faces.find(ref);
        if (it != m_Faces.end())
        {
            Release(it->second);
            m_Faces.erase(it);
        }
    }
    m_MemoryFaces.clear();
}

// FT_New_Memory_Face reads the caller's bytes in place, so `data` must stay unchanged and alive
// until ReleaseMemoryFaces or the destructor runs. The table check comes before FreeType is given
// the bytes. On failure `family` is left as it was.
bool DynamicFontData::OpenMemoryFaces(const unsigned char* data, size_t size, std::string& family)
{
    ForgetFacesOfEndedLibrary();
    ReleaseMemoryFaces();
    FT_Face face = nullptr;
    if (gLibrary == nullptr || !FontTablesWithinData(data, size, 0) ||
        FT_New_Memory_Face(gLibrary, data, FT_Long(size), 0, &face) != 0)
        return false;
    // The substitute name is ours: FreeType frees its own family name with the face.
    family = face->family_name != nullptr ? face->family_name : kUnreadableFontName;
    const int style = StyleBitsFromFaceFlags(face->style_flags);
    const auto store = [this](const FontRef& key, FT_Face stored) {
        FT_FaceRec_*& slot = m_Faces[key];
        // The key may already hold a system face of the same family and style; that one is freed
        // before the embedded face takes its slot.
        if (slot != stored)
            Release(slot);
        slot = stored;
        m_MemoryFaces.push_back(key);
    };
    store(FontRef(family, style), face);
    if (style != 0)
    {
        // Requests for the plain style find a bold or italic embedded font too.
        FT_Face plain = nullptr;
        // A second face is opened instead of storing the first one twice, because each map entry
        // is released by itself and a shared pointer would be freed twice. If this open fails, the
        // styled face alone is enough for success.
        if (FT_New_Memory_Face(gLibrary, data, FT_Long(size), 0, &plain) == 0)
            store(FontRef(family, 0), plain);
    }
    return true;
}

// A face found in a fallback font stays owned by that font and is not entered in this map, so it
// is looked up again each time.
FT_FaceRec_* DynamicFontData::GetFaceForFontRef(const FontRef& ref, const FontFallbacks& fallbacks)
{
    ForgetFacesOfEndedLibrary();
    std::map<FontRef, FT_FaceRec_*>::iterator it = m_Faces.find(ref);
    if (it != m_Faces.end())
        return it->second;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        Font* font = fallback;
        if (font != nullptr && font->GetDynamicFontData().HasFace(ref))
            return font->GetDynamicFontData().StoredFace(ref);
    }
    // The system fonts are listed only when a look-up first gets past the font's own and its
    // fallbacks' faces.
    if (DynamicFontMap::Get() == nullptr)
        ReadFontFiles();
    SystemFontMap::const_iterator place = DynamicFontMap::Get()->find(ref);
    if (place == DynamicFontMap::Get()->end())
        return nullptr;
    // Remembered even when the open fails, so the file is not opened again for this key.
    FT_FaceRec_*& slot = m_Faces[ref];
    // Set before the attempt, so both a failed table check and a failed open leave null behind.
    // The reference stays valid because map entries do not move.
    slot = nullptr;
    FT_Face face = nullptr;
    if (FontTablesWithinFile(place->second.path, place->second.index) &&
        FT_New_Face(gLibrary, place->second.path.c_str(), place->second.index, &face) == 0)
        slot = face;
    return slot;
}

FT_FaceRec_* DynamicFontData::GetFaceForCharacterIfAvailableInFont(const FontRef& ref, const FontFallbacks& fallbacks,
                                                                    unsigned ch)
{
    FT_Face face = GetFaceForFontRef(ref, fallbacks);
    // Glyph index 0 is FreeType's answer for a character the face does not have.
    if (face != nullptr && FT_Get_Char_Index(face, ch) != 0)
        return face;
    // Style 3 (bold and italic) falls back straight to style 0; faces with only one of the two
    // styles are not tried.
    if (ref.style == 0)
        return nullptr;
    // The plain face of the family; the style is then synthesised.
    face = GetFaceForFontRef(FontRef(ref.family, 0), fallbacks);
    if (face != nullptr && FT_Get_Char_Index(face, ch) != 0)
        return face;
    return nullptr;
}

FT_FaceRec_* DynamicFontData::GetFaceForCharacter(const FontNames& names, const FontFallbacks& fallbacks, unsigned style,
                                                  unsigned ch)
{
    for (const QuarnStr& name : names)
    {
        const std::string whole(name.c_str(), name.size());
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(whole, int(style)), fallbacks, ch))
            return face;
        std::string stripped = whole;
        int strippedStyle = int(style);
        // The suffixes become style bits, added to the requested ones. "Foo Bold Italic" with
        // style 0 is first tried whole, then as "Foo" with style 3, and last as plain "Foo". The
        // search for " Italic" runs on the name already cut by " Bold".
        const size_t bold = stripped.find(" Bold");
        if (bold != std::string::npos)
        {
            stripped.erase(bold, 5);
            strippedStyle |= Font::kStyleBold;
        }
        const size_t italic = stripped.find(" Italic");
        if (italic != std::string::npos)
        {
            stripped.erase(italic, 7);
            strippedStyle |= Font::kStyleItalic;
        }
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(stripped, strippedStyle), fallbacks, ch))
            return face;
    }
    for (const QuarnStr& family : GetFallbacks())
        if (FT_Face face = GetFaceForCharacterIfAvailableInFont(FontRef(std::string(family.c_str(), family.size()), int(style)),
                                                                fallbacks, ch))
            return face;
    return nullptr;
}

// ---- Per font ----

void Font::SetupDynamicFont()
{
    // A font without embedded bytes opens nothing here; its faces come from the system fonts when
    // characters are asked for.
    if (m_FontData.empty())
        return;
    std::string family;
    if (!m_DynamicFontData.OpenMemoryFaces(reinterpret_cast<const unsigned char*>(m_FontData.data()), m_FontData.size(),
                                           family))
    {
        ErrorString("Failed to load font from memory");
        return;
    }
    // GetFaceForCharacter tries the names in order, so the embedded family goes first to win over
    // system fonts. The comparison keeps a repeated load from adding it again.
    if (m_FontNames.empty() || std::strcmp(m_FontNames.front().c_str(), family.c_str()) != 0)
        m_FontNames.insert(m_FontNames.begin(), QuarnStr(family.c_str()));
}

// The returned pixels belong to the face's glyph slot or to a buffer shared by all fonts, so the
// caller must use or copy them before the next call. Null also comes back for a glyph without
// pixels, such as a space, but then the size, rect and advance are set; the earlier null returns
// leave them untouched.
uint8_t* Font::GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& rect, float& advance,
                                  unsigned ch, int size, unsigned style)
{
    if (size == 0)
        size = m_FontSize;
    // Nothing larger than the largest font texture is rasterised.
    if (size > kMaxTextFontSize)
        return nullptr;
    FT_Face face = m_DynamicFontData.GetFaceForCharacter(m_FontNames, m_FallbackFonts, style, ch);
    if (face == nullptr)
    {
        Font* builtin = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf"));
        if (builtin == nullptr)
            return nullptr;
        // The built-in font is searched with this font's names but with its own faces and
        // fallbacks.
        face = builtin->m_DynamicFontData.GetFaceForCharacter(m_FontNames, builtin->m_FallbackFonts, style, ch);
        if (face == nullptr)
            return nullptr;
    }

    FT_Matrix matrix;
    // Values are 16.16 fixed point: 0x14000 is 1.25, which widens the glyph for a missing bold,
    // and 0x4000 is 0.25, which slants it for a missing italic. A face that already has the style
    // is left alone.
    matrix.xx = (style & kStyleBold) != 0 && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0 ? 0x14000 : 0x10000;
    matrix.xy = (style & kStyleItalic) != 0 && (face->style_flags & FT_STYLE_FLAG_ITALIC) == 0 ? 0x4000 : 0;
    matrix.yx = 0;
    matrix.yy = 0x10000;
    // Set on every call, the identity included, because the face is kept between calls and would
    // still carry the last request's transform.
    FT_Set_Transform(face, &matrix, nullptr);
    // Sizes are 26.6 fixed point, so size 16 becomes 1024. At 72 dpi a point is a pixel, and a
    // width of 0 means the same as the height.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(float(size) * 64.0F), 72, 72);

    const FT_UInt glyph = FT_Get_Char_Index(face, ch);
    if (glyph == 0)
        return nullptr;
    const FT_Int32 flags = GetLoadTarget(m_FontRenderingMode);
    if (FT_Load_Glyph(face, glyph, flags) != 0)
        return nullptr;
    FT_GlyphSlot slot = face->glyph;
    // A glyph loaded as a ready-made bitmap needs no rendering.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_LOAD_TARGET_MODE(flags)) != 0)
        return nullptr;

    FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY)
    {
        if (!gConversionBitmapExists)
        {
            FT_Bitmap_Init(&gConversionBitmap);
            gConversionBitmapExists = true;
        }
        // The result has one byte per pixel and rows padded to a multiple of 4 bytes, so a width
        // of 10 gives a pitch of 12.
        if (FT_Bitmap_Convert(gLibrary, bitmap, &gConversionBitmap, 4) != 0)
            return nullptr;
        const int grays = gConversionBitmap.num_grays;
        if (grays != 256 && grays > 1)
        {
            // Conversion keeps the source's grey levels, so they are stretched to 0..255: with 2
            // levels the scale is 255 and pixel value 1 becomes 255. The test above also keeps
            // grays - 1 from being zero.
            const float scale = (1.0F / float(grays - 1)) * 255.0F;
            const size_t count = size_t(gConversionBitmap.rows) * size_t(gConversionBitmap.pitch < 0 ? -gConversionBitmap.pitch
                                                                                                     : gConversionBitmap.pitch);
            for (size_t i = 0; i < count; ++i)
                gConversionBitmap.buffer[i] = (unsigned char)(int(scale * float(gConversionBitmap.buffer[i])));
        }
        bitmap = &gConversionBitmap;
    }

    unsigned char* pixels = bitmap->buffer;
    int rowPitch = bitmap->pitch;
    if (rowPitch < 0 && bitmap->rows != 0 && bitmap->width != 0)
    {
        // Rows listed bottom first: handed out top row first, like every other image.
        gTurnedRows.resize(size_t(bitmap->rows) * bitmap->width);
        CopyBitmapTopRowFirst(bitmap->buffer, rowPitch, bitmap->width, bitmap->rows, gTurnedRows.data());
        pixels = gTurnedRows.data();
        rowPitch = int(bitmap->width);
    }
    width = bitmap->width;
    height = bitmap->rows;
    pitch = unsigned(rowPitch < 0 ? -rowPitch : rowPitch);
    rect.x = float(slot->bitmap_left);
    // y points up and is measured from the ascent, and the image hangs down from its top edge,
    // hence the negative height. A top of 12 with an ascent of 14 gives y = -2; 10 rows then reach
    // down to -12.
    rect.y = float(slot->bitmap_top) - m_Ascent;
    rect.width = float(width);
    rect.height = -float(height);
    // The advance is in 64ths of a pixel and is rounded to whole pixels: 600 is 9.375 and gives 9,
    // 608 is 9.5 and gives 10.
    advance = float(std::floor(double(slot->metrics.horiAdvance) / 64.0 + 0.5));
    return bitmap->rows * bitmap->width != 0 ? pixels : nullptr;
}
