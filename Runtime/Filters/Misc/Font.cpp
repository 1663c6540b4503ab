/*
 * Stores a font's settings, character table and kerning pairs, and answers look-ups of glyph
 * rectangles, widths and spacing. Loading fills m_CharacterRects through Transfer; AwakeFromLoad
 * then converts legacy values and has CacheRects copy the entries into two look-up tables, a
 * 256-slot array for low indices in the default size and style and a sorted vector for the rest.
 * Look-ups first pass through NormaliseRequest, which turns the font's own size into 0, and then
 * FindEntry. The tables hold copies, so a change to m_CharacterRects shows only after CacheRects
 * or AddRectToCache.
 */
#include "Runtime/Filters/Misc/Font.h"

#include <algorithm>

#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The kerning pairs are stored as a map but kept in their stored order.
template<>
struct SerializeTraits<Font::KerningValues> : SerializeTraitsForMap<Font::KerningValues, SerializeMapTypeName>
{
};

IMPLEMENT_CLASS_HAS_INIT(Font)
QUARN_IMPLEMENT_VIRTUAL_REDIRECT_TRANSFER(Font)

int Font::s_FrameCount = 0;

namespace
{
const unsigned kUnsetIndex = 0xFFFFFFFFu;
// The constructor and CacheRects both give m_AsciiCache this many slots, so an index below it can
// be read without a further bounds check.
const int kAsciiCacheSize = 256;

// Sees every refresh of the text meshes (tests).
void (*gApplyToMeshesHook)() = nullptr;

// Reads the low byte as a signed character: 0x41 gives 65, 0xE9 gives -23. Higher bits are
// ignored.
int SignedLowByte(unsigned value)
{
    return int(int8_t(uint8_t(value & 0xFF)));
}
} // namespace

void SetApplyToMeshesHook(void (*hook)())
{
    gApplyToMeshesHook = hook;
}

void ApplyToMeshes()
{
    if (gApplyToMeshesHook != nullptr)
        gApplyToMeshesHook();
    // A rebuild may rebuild another font's texture, which refreshes the meshes again and may destroy
    // objects meanwhile: walk a snapshot of ids and skip the gone.
    std::vector<int> ids;
    Object::FindAllDerivedObjects(ClassID_TextMesh, &ids, false);
    for (int id : ids)
        if (TextMesh* textMesh = dynamic_cast<TextMesh*>(Object::IDToPointerNoThreadCheck(id)))
            textMesh->ApplyToMesh();
}

// ---- Character entries and kerning pairs ----

bool Font::CharacterInfo::operator<(const CharacterInfo& other) const
{
    // m_CharacterMap is sorted by this order, and two entries count as the same when neither is
    // less. A field added to the key must be compared here too.
    if (index != other.index)
        return index < other.index;
    if (size != other.size)
        return size < other.size;
    return style < other.style;
}

// size, style and lastUsedInFrame are not stored, so an entry read back keeps the values a new
// CharacterInfo starts with.
template<class TransferFunction>
void Font::CharacterInfo::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(index, "index");
    transfer.Transfer(uv, "uv");
    transfer.Transfer(vert, "vert");
    transfer.Transfer(width, "width");
    transfer.Transfer(flipped, "flipped");
    transfer.Align();
}

// Only the low bytes count, compared as signed: 0xE9 (-23) sorts before 0x41 (65), and 0x141
// equals 0x41.
bool Font::KerningCompare::operator()(const KerningPair& a, const KerningPair& b) const
{
    const int firstA = SignedLowByte(a.first), firstB = SignedLowByte(b.first);
    if (firstA != firstB)
        return firstA < firstB;
    return SignedLowByte(a.second) < SignedLowByte(b.second);
}

// The position hint is ignored and the pair appended, so duplicates are not filtered out. The
// binary search in find needs the pairs to arrive in KerningCompare order.
Font::KerningValues::iterator Font::KerningValues::insert(iterator, const value_type& value)
{
    m_Values.push_back(value);
    return m_Values.end() - 1;
}

Font::KerningValues::const_iterator Font::KerningValues::find(const KerningPair& key) const
{
    const KerningCompare less;
    const_iterator it = std::lower_bound(m_Values.begin(), m_Values.end(), key,
                                         [&less](const value_type& v, const KerningPair& k) { return less(v.first, k); });
    // lower_bound stops at the first pair not less than the key; if the key is less than that
    // pair, the key is absent.
    if (it == m_Values.end() || less(key, it->first))
        return m_Values.end();
    return it;
}

// `kerning` is written only when the pair is found, so a caller can preset its default.
bool Font::GetKerning(unsigned first, unsigned second, float& kerning) const
{
    KerningValues::const_iterator it = m_KerningValues.find(KerningPair(uint16_t(first), uint16_t(second)));
    if (it == m_KerningValues.end())
        return false;
    kerning = it->second;
    return true;
}

// ---- Life cycle ----

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_Kerning(1.0F)
    , m_LineSpacing(0.1F)
    , m_CharacterSpacing(1)
    , m_CharacterPadding(0)
    , m_AsciiStartOffset(0)
    , m_FontSize(0)
    , m_ConvertCase(0)
    , m_PixelScale(0.1F)
    , m_AsciiCache(kAsciiCacheSize)
    , m_TexWidth(256)
    , m_TexHeight(256)
    , m_GlyphTileSize(1)
    , m_GlyphTileIndex(0)
    , m_DefaultStyle(0)
    , m_Ascent(0.0F)
    , m_FontRenderingMode(0)
{
    ResetPackingData();
}

Font::~Font() {}

void Font::Reset()
{
    m_Kerning = 1.0F;
    m_LineSpacing = 0.1F;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

template<class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    // Must be transferred before m_CharacterRects, because its value decides whether that table is
    // kept or dropped.
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    if (m_ConvertCase == kDynamicConvertCase)
    {
        // A dynamic font's table is a cache of the texture: never stored, and stored entries dropped.
        FontVector<CharacterInfo> none;
        transfer.Transfer(none, "m_CharacterRects");
        if constexpr (TransferFunction::kIsReading)
            m_CharacterRects.clear();
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", kHideInEditorMask);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHideInEditorMask);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHideInEditorMask);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading)
    {
        // Faces read the old bytes in place: they go before the bytes change.
        m_DynamicFontData.ReleaseMemoryFaces();
    }
    // After a read the new bytes have no faces yet; AwakeFromLoad opens them through
    // SetupDynamicFont.
    transfer.Transfer(m_FontData, "m_FontData", kHideInEditorMask);
    transfer.Align();
    // The size is an int in memory but a float in storage, so it travels through a temporary and
    // is checked on the way back.
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHideInEditorMask);
    if constexpr (TransferFunction::kIsReading)
        m_FontSize = StoredFontSize(fontSize);
    transfer.Transfer(m_Ascent, "m_Ascent", kHideInEditorMask);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHideInEditorMask);
    transfer.Transfer(m_FontNames, "m_FontNames", kHideInEditorMask);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHideInEditorMask);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(Font)

// Truncated toward zero; a size no int holds (or not a number) would make the conversion undefined.
int Font::StoredFontSize(float stored) const
{
    // Not-a-number fails both comparisons and so ends in the error branch as well. A stored 13.9
    // gives 13.
    if (stored > -2147483648.0F && stored < 2147483648.0F)
        return int(stored);
    ErrorStringObject(Format("Font %s: the stored font size %g is not a size a font can have; the size 0 is used.", GetName(), double(stored)),
                      GetInstanceID());
    return 0;
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_PixelScale < 0.0F)
    {
        // Legacy assets stored the scale negated, relative to the texture's width.
        Texture* texture = GetGlyphTexture();
        // A stored -25.6 with a texture 256 wide gives a scale of 0.1, so each glyph becomes 10
        // units wide and its height -10. The scale is positive afterwards, so a second awake does
        // not convert again. Without a texture the scale is 1 and the widths stay as they are.
        const float scale = texture != nullptr ? -m_PixelScale / float(texture->GetDataWidth()) : 1.0F;
        m_PixelScale = scale;
        for (CharacterInfo& info : m_CharacterRects)
        {
            info.vert = Rectf(0.0F, 0.0F, 1.0F / scale, -1.0F / scale);
            info.width = info.width / scale;
        }
        m_LineSpacing = m_LineSpacing / scale;
    }
    // Comes after the legacy conversion, since the tables would otherwise keep copies of the
    // unconverted rectangles.
    CacheRects();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back(QuarnStr("Arial"));
        }
        // Runs once there is at least one name; an embedded family is then put in front of it, so
        // the name added above only serves as a later choice.
        SetupDynamicFont();
        ResetCachedTexture();
    }
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyToMeshes();
}

// ---- Look-ups ----

int Font::GetGlyphNo(unsigned ch) const
{
    int code = int(ch);
    if (m_ConvertCase == 2)
    {
        // The subtraction wraps in a byte, so one comparison checks both ends: '@' gives 255 and
        // fails. For 'A', 0x41 becomes 0x61.
        if (uint8_t((ch & 0xFF) - 'A') <= 25)
            ch = (ch & 0xDF) | 0x20;
        // Both case modes reduce the character to its signed low byte; the other modes keep the
        // whole code.
        code = SignedLowByte(ch);
    }
    else if (m_ConvertCase == 1)
    {
        if (uint8_t((ch & 0xFF) - 'a') < 26)
            ch = ch & 0xDF;
        code = SignedLowByte(ch);
    }
    return code - m_AsciiStartOffset;
}

// Has to run before FindEntry, because glyphs of the font's own size are stored under size 0. The
// size is reduced first, so asking a static font for exactly its own size raises no error.
void Font::NormaliseRequest(int& size, unsigned& style) const
{
    if (size == m_FontSize)
        size = 0;
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

// An array slot exists for every low index, filled or not. With acceptBlank false a slot of zero
// width counts as missing; the search below then finds nothing, as such keys are never put in the
// sorted vector. The pointer is good only until the tables next change.
const Font::CharacterInfo* Font::FindEntry(unsigned ch, int size, unsigned style, bool acceptBlank) const
{
    CharacterInfo key;
    // An index below zero, such as character 10 with a start offset of 32, turns into a huge
    // unsigned number and so stays out of the array.
    key.index = unsigned(GetGlyphNo(ch));
    key.size = size;
    key.style = style;
    if (key.index < unsigned(kAsciiCacheSize) && size == 0 && style == 0)
    {
        const CharacterInfo& entry = m_AsciiCache[key.index];
        if (acceptBlank || entry.width != 0.0F)
            return &entry;
    }
    FontVector<CharacterInfo>::const_iterator it = std::lower_bound(m_CharacterMap.begin(), m_CharacterMap.end(), key);
    if (it == m_CharacterMap.end() || key < *it)
        return nullptr;
    return &*it;
}

void Font::GetCharacterRenderInfo(unsigned ch, int size, int requestStyle, Rectf& vert, Rectf& uv, bool& flipped)
{
    unsigned style = unsigned(requestStyle);
    NormaliseRequest(size, style);
    if (const CharacterInfo* info = FindEntry(ch, size, style, true))
    {
        vert = info->vert;
        uv = info->uv;
        flipped = info->flipped;
        return;
    }
    vert = Rectf();
    uv = Rectf();
    flipped = false;
}

bool Font::HasCharacterInTexture(unsigned ch, int size, unsigned style)
{
    NormaliseRequest(size, style);
    const CharacterInfo* info = FindEntry(ch, size, style, false);
    if (info == nullptr)
        return false;
    // The stamp goes to the copy in the look-up table; the entry in m_CharacterRects keeps its old
    // frame.
    const_cast<CharacterInfo*>(info)->lastUsedInFrame = s_FrameCount;
    return true;
}

// For a dynamic font the question is about the character alone, and size and style are ignored;
// for a static font the glyph must already be in the table.
bool Font::HasCharacter(unsigned ch, int size, unsigned style)
{
    if (IsDynamic())
        return HasCharacterDynamic(ch);
    return HasCharacterInTexture(ch, size, style);
}

float Font::GetCharacterWidth(unsigned ch, int size, int requestStyle)
{
    unsigned style = unsigned(requestStyle);
    NormaliseRequest(size, style);
    const CharacterInfo* info = FindEntry(ch, size, style, true);
    // The width is scaled by m_Kerning, a factor for the whole font that has nothing to do with
    // the pairs in m_KerningValues.
    return info != nullptr ? info->width * m_Kerning : 0.0F;
}

// The font's own texture wins over the material's; null is possible when neither gives one, and
// callers must allow for it.
Texture* Font::GetGlyphTexture()
{
    if (Texture* texture = m_Texture)
        return texture;
    if (Quarn::Material* material = m_DefaultMaterial)
    {
        Lumaform::FastPropertyName mainTex;
        mainTex.Init("_MainTex");
        return material->GetTexture(mainTex);
    }
    return nullptr;
}

float Font::GetLineSpacing(int size) const
{
    // Spacing grows in proportion to size: 20 at font size 16 gives 40 at size 32. A request of 0
    // means the font's own size, and a font size of 0 is kept out of the division.
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

// The inverse of GetLineSpacing: with spacing 20 at font size 16, a spacing of 40 gives size 32.
float Font::GetFontSizeFromSpacing(float spacing) const
{
    return float(m_FontSize) * spacing / m_LineSpacing;
}

// ---- The character table ----

void Font::CacheRects()
{
    m_AsciiCache.assign(kAsciiCacheSize, CharacterInfo());
    m_CharacterMap.clear();
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        CharacterInfo& info = m_CharacterRects[i];
        // An entry without an index takes its position in the list, and this is written back to
        // m_CharacterRects, so the order of the list matters until then.
        if (info.index == kUnsetIndex)
            info.index = unsigned(i);
        AddRectToCache(info);
    }
}

// Duplicates are treated differently in the two tables: in the array the last entry wins, in the
// sorted vector the first one stays.
void Font::AddRectToCache(CharacterInfo& info)
{
    if (info.index < unsigned(kAsciiCacheSize) && info.size == 0 && info.style == 0)
    {
        m_AsciiCache[info.index] = info;
        return;
    }
    FontVector<CharacterInfo>::iterator it = std::lower_bound(m_CharacterMap.begin(), m_CharacterMap.end(), info);
    if (it != m_CharacterMap.end() && !(info < *it))
        return;
    // Inserting at the found position keeps the vector sorted, which the binary search in
    // FindEntry needs.
    m_CharacterMap.insert(it, info);
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float advance, int ch, bool flipped, int size,
                                 unsigned style)
{
    CharacterInfo info;
    // Offset in the same way as in GetGlyphNo, so look-ups form the same key: 'A' (65) with a
    // start offset of 32 is stored as 33.
    info.index = unsigned(ch - m_AsciiStartOffset);
    info.uv = uv;
    info.vert = vert;
    info.width = advance;
    info.size = size == m_FontSize ? 0 : size;
    info.style = style;
    info.lastUsedInFrame = s_FrameCount;
    info.flipped = flipped;
    m_CharacterRects.push_back(info);
    // Adds the one entry to the tables directly, so no full CacheRects is needed for each new
    // glyph.
    AddRectToCache(m_CharacterRects.back());
}
