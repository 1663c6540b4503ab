#pragma once

// The font asset: the metrics and character table of one font, its glyph texture and material.
// A static font brings its table and texture with the asset. A dynamic font (m_ConvertCase -2)
// carries its font file; glyphs are rasterised through FreeType on demand (DynamicFontFreeType.cpp)
// and packed into a texture the font sizes and fills itself (FontTextureCache.cpp), so its table is
// only a cache. Text layout reaches fonts through ITextFont.

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/DynamicFontFreeType.h"
#include "Runtime/IMGUI/ITextFont.h"
#include "Runtime/Math/Rect.h"

class Texture;
namespace Quarn
{
class Material;
}

template<class T> using FontVector = std::vector<T, stl_allocator<T, kMemFontId, 16> >;

class Font : public NamedObject, public ITextFont
{
    REGISTER_DERIVED_CLASS(Font, NamedObject)

    // One entry of the character table.
    struct CharacterInfo
    {
        unsigned index = 0xFFFFFFFFu; // glyph number; all bits set: unset
        Rectf uv;                     // texture rectangle (0..1); height negative for dynamic glyphs
        Rectf vert;                   // quad relative to the pen on the baseline, in font pixels
        float width = 0.0F;           // advance in font pixels
        int size = 0;                 // size rasterised at; 0: m_FontSize
        unsigned style = 0;           // style bits requested (1 bold, 2 italic)
        int lastUsedInFrame = 0;      // s_FrameCount when last asked for
        bool flipped = false;         // stored turned in the texture

        // Key order: index (unsigned), size (signed), style (unsigned).
        bool operator<(const CharacterInfo& other) const;

        static const char* GetTypeString() { return "CharacterInfo"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction> void Transfer(TransferFunction& transfer);
    };

    typedef std::pair<uint16_t, uint16_t> KerningPair;
    // The stored pair order: the low byte of the first code as a signed byte, then of the second.
    struct KerningCompare
    {
        bool operator()(const KerningPair& a, const KerningPair& b) const;
    };
    // Kerning pairs in the stored order, kept as read (never re-sorted), searched in kerning order.
    class KerningValues
    {
    public:
        typedef KerningPair key_type;
        typedef float mapped_type;
        typedef std::pair<KerningPair, float> value_type;
        typedef FontVector<value_type>::iterator iterator;
        typedef FontVector<value_type>::const_iterator const_iterator;

        iterator begin() { return m_Values.begin(); }
        iterator end() { return m_Values.end(); }
        const_iterator begin() const { return m_Values.begin(); }
        const_iterator end() const { return m_Values.end(); }
        size_t size() const { return m_Values.size(); }
        bool empty() const { return m_Values.empty(); }
        void clear() { m_Values.clear(); }
        // Appends: the reader keeps the stored order.
        iterator insert(iterator, const value_type& value);
        // The first pair the kerning order holds equal to the key; end() when none.
        const_iterator find(const KerningPair& key) const;

    private:
        FontVector<value_type> m_Values;
    };

    // A glyph cell of the current packing tile, in pixels relative to the tile.
    struct IntRect
    {
        int x, y, width, height;
    };
    // A candidate corner for the next cell; tried along the diagonals from the tile's corner, and on
    // one diagonal from left to right.
    struct TexturePosition
    {
        int x, y;
        bool operator<(const TexturePosition& other) const
        {
            return x + y < other.x + other.y || (x + y == other.x + other.y && x < other.x);
        }
    };
    typedef std::set<TexturePosition, std::less<TexturePosition>, stl_allocator<TexturePosition, kMemFontId, 16> >
        TexturePositions;

    enum
    {
        kDynamicConvertCase = -2,
        kStyleBold = 1,
        kStyleItalic = 2,
    };

    Font(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // ---- Look-ups (main thread) ----
    int GetGlyphNo(unsigned ch) const;
    // The quad, texture rectangle and flip flag of a character; all zero and false without an entry.
    void GetCharacterRenderInfo(unsigned ch, int size, int style, Rectf& vert, Rectf& uv, bool& flipped) override;
    bool HasCharacterInTexture(unsigned ch, int size, unsigned style);
    // Dynamic fonts: whether a glyph can exist; static fonts: HasCharacterInTexture.
    bool HasCharacter(unsigned ch, int size, unsigned style);
    // The advance times m_Kerning; 0 without an entry.
    float GetCharacterWidth(unsigned ch, int size, int style) override;
    float GetLineSpacing(int size) const override;
    float GetFontSizeFromSpacing(float spacing) const override;

    // ---- The character table ----
    void CacheRects();
    void AddRectToCache(CharacterInfo& info);
    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int ch, bool flipped, int size,
                               unsigned style);

    // ---- The dynamic glyph texture (FontTextureCache.cpp) ----
    // Puts every character of the text into the texture at the sizes and styles its format changes
    // give it; false when they do not fit even at the largest texture.
    bool CacheFontForText(const UTF16* chars, int length, int size, unsigned style, const TextFormatChange* changes,
                          int changeCount);
    bool ResetCachedTexture();
    bool AddCharacterToTexture(unsigned ch, int size, unsigned style);
    bool IsRectFree(const IntRect& r) const;
    void ResetPackingData();
    void GrowTexture(int maxSize);
    // The text followed by every character used this frame; sizes and styles of the text's own
    // characters are -1 (take them from the formats). The three arrays are the caller's to free.
    UTF16* CollectAllUsedCharacters(const UTF16* chars, int& length, int*& sizes, unsigned*& styles);
    void InvokeFontTextureRebuildCallback();

    // ---- Rasterising (DynamicFontFreeType.cpp) ----
    void SetupDynamicFont();
    static bool HasCharacterDynamic(unsigned ch) { return ch >= 32; }
    // The glyph's coverage bytes (height rows of pitch bytes, top row first), valid until the next
    // call; null when there is no glyph or it is blank. Outputs are written only for a rendered glyph.
    uint8_t* GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& rect, float& advance,
                                unsigned ch, int size, unsigned style);

    // A rasteriser AddCharacterToTexture uses instead of GetCharacterBitmap (tests of the packing;
    // null: FreeType).
    typedef const uint8_t* (*CharacterBitmapSource)(Font& font, unsigned& width, unsigned& height, unsigned& pitch,
                                                    Rectf& rect, float& advance, unsigned ch, int size, unsigned style);
    static void SetCharacterBitmapSource(CharacterBitmapSource source);

    // ---- ITextFont ----
    int GetFontInstanceID() const override { return GetInstanceID(); }
    int GetFontSize() const override { return m_FontSize; }
    float GetAscent() const override { return m_Ascent; }
    bool IsDynamic() const override { return m_ConvertCase == kDynamicConvertCase; }
    bool HasKerning() const override { return !m_KerningValues.empty(); }
    bool GetKerning(unsigned first, unsigned second, float& kerning) const override;
    void CacheFontForText(const UTF16* text, int length, int size, int style, const TextFormatChange* formats,
                          int formatCount) override
    {
        CacheFontForText(text, length, size, unsigned(style), formats, formatCount);
    }

    // The font texture, else its material's "_MainTex".
    Texture* GetGlyphTexture() override;

    // ---- Fields others read and write ----
    int GetConvertCase() const { return m_ConvertCase; }
    void SetConvertCase(int convertCase) { m_ConvertCase = convertCase; }
    void SetFontSize(int size) { m_FontSize = size; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    float GetKerningFactor() const { return m_Kerning; }
    void SetKerningFactor(float kerning) { m_Kerning = kerning; }
    float GetLineSpacingValue() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetAsciiStartOffset() const { return m_AsciiStartOffset; }
    void SetAsciiStartOffset(int offset) { m_AsciiStartOffset = offset; }
    int GetCharacterSpacing() const { return m_CharacterSpacing; }
    void SetCharacterSpacing(int spacing) { m_CharacterSpacing = spacing; }
    int GetCharacterPadding() const { return m_CharacterPadding; }
    void SetCharacterPadding(int padding) { m_CharacterPadding = padding; }
    unsigned GetDefaultStyle() const { return m_DefaultStyle; }
    void SetDefaultStyle(unsigned style) { m_DefaultStyle = style; }
    int GetFontRenderingMode() const { return m_FontRenderingMode; }
    void SetFontRenderingMode(int mode) { m_FontRenderingMode = mode; }
    float GetPixelScale() const { return m_PixelScale; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    PPtr<Quarn::Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Quarn::Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    KerningValues& GetKerningValues() { return m_KerningValues; }
    const KerningValues& GetKerningValues() const { return m_KerningValues; }
    FontVector<CharacterInfo>& GetCharacterRects() { return m_CharacterRects; }
    const FontVector<CharacterInfo>& GetCharacterRects() const { return m_CharacterRects; }
    FontVector<char>& GetFontData() { return m_FontData; }
    FontVector<QuarnStr>& GetFontNames() { return m_FontNames; }
    FontVector<PPtr<Font> >& GetFallbackFonts() { return m_FallbackFonts; }
    DynamicFontData& GetDynamicFontData() { return m_DynamicFontData; }
    unsigned GetTexWidth() const { return m_TexWidth; }
    unsigned GetTexHeight() const { return m_TexHeight; }
    unsigned GetGlyphTileSize() const { return m_GlyphTileSize; }
    unsigned GetGlyphTileIndex() const { return m_GlyphTileIndex; }
    const FontVector<IntRect>& GetIntRects() const { return m_IntRects; }

    // Stamped on entries when they are asked for; the player loop adds 1 once per frame.
    static int s_FrameCount;

protected:
    ~Font() override;

private:
    // The request's size and style after the default-size rule and the static-font refusal.
    void NormaliseRequest(int& size, unsigned& style) const;
    // The entry of the key, or null; ASCII entries with advance 0 only when `acceptBlank`.
    const CharacterInfo* FindEntry(unsigned ch, int size, unsigned style, bool acceptBlank) const;
    // The size a stored "m_FontSize" reads as; one outside the int range is refused (error, size 0).
    int StoredFontSize(float stored) const;

    KerningValues m_KerningValues;
    float m_Kerning;
    float m_LineSpacing;
    int m_CharacterSpacing;
    int m_CharacterPadding;
    int m_AsciiStartOffset;
    int m_FontSize;
    int m_ConvertCase;
    PPtr<Quarn::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale;
    FontVector<CharacterInfo> m_CharacterRects;
    FontVector<CharacterInfo> m_CharacterMap; // sorted, without the entries in m_AsciiCache
    FontVector<CharacterInfo> m_AsciiCache;   // glyph numbers 0..255 at the default size and style
    FontVector<char> m_FontData;
    FontVector<QuarnStr> m_FontNames;
    FontVector<PPtr<Font> > m_FallbackFonts;
    FontVector<IntRect> m_IntRects;
    TexturePositions m_TexturePositions;
    TexturePositions::iterator m_CurrentPosition;
    unsigned m_TexWidth;
    unsigned m_TexHeight;
    unsigned m_GlyphTileSize;
    unsigned m_GlyphTileIndex;
    unsigned m_DefaultStyle;
    float m_Ascent;
    int m_FontRenderingMode;
    DynamicFontData m_DynamicFontData;
};

// Rebuilds every text mesh (after a dynamic font's texture was rebuilt, or a font was awakened
// other than by loading).
void ApplyToMeshes();
// Called first by every ApplyToMeshes (tests observe the refreshes).
void SetApplyToMeshesHook(void (*hook)());

void RegisterClass_Font();
