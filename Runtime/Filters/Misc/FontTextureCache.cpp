// The glyph texture of a dynamic font: glyphs are rasterised on demand, packed into square tiles of
// one Alpha8 texture and uploaded one by one; a full texture starts again with only this frame's
// characters, and grows when even those do not fit.

#include <algorithm>
#include <cstring>

#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/TextFormatting.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Rebuilds in progress, over all fonts: the script callback runs after the outermost one.
int gFontRebuildDepth = 0;
Font::CharacterBitmapSource gCharacterBitmapSource = nullptr;

// The smallest power of two at least v, 0 for 0 (a font size of 0 leaves the tile size alone).
unsigned PowerOfTwoAtLeast(int64_t v)
{
    return v <= 0 ? 0u : unsigned(NextPowerOfTwo(v));
}

Texture2D* GlyphTexture(const PPtr<Texture>& reference)
{
    return dynamic_pptr_cast<Texture2D>(static_cast<Texture*>(reference));
}

int UploadColorSpace(const Texture& texture)
{
    return GetActiveColorSpace() == 1 ? int(texture.GetStoredColorSpace()) : 0;
}

// A scratch image freed at the end of the scope.
struct TempImage
{
    // Size 0 allocates nothing, so a null data pointer also tells AddCharacterToTexture that the
    // bitmap can be used as it came.
    explicit TempImage(size_t size)
        : data(size != 0 ? static_cast<uint8_t*>(QUARN_MALLOC(kMemTempAlloc, size)) : nullptr)
    {
    }
    ~TempImage()
    {
        if (data != nullptr)
            QUARN_FREE(kMemTempAlloc, data);
    }
    // A copy would free the same block twice.
    TempImage(const TempImage&) = delete;
    TempImage& operator=(const TempImage&) = delete;
    uint8_t* data;
};
} // namespace

void Font::SetCharacterBitmapSource(CharacterBitmapSource source)
{
    gCharacterBitmapSource = source;
}

// Empties the character table, the texels and the packing state together, because entries hold
// texture coordinates that mean nothing once the texture is cleared or resized. Returns false when
// there is no usable texture or the size had to be clamped, which is what ends the growing in
// CacheFontForText.
bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    CacheRects();

    bool result = true;
    const unsigned limit = unsigned(std::min<int>(gGraphicsCaps.maxTextureSize, kMaxTextFontSize));
    // With a limit of 4096, growing a full 4096 by 4096 texture asks for a height of 8192 and ends
    // here, back at 4096 by 4096.
    if (m_TexWidth > limit || m_TexHeight > limit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a single "
                    "texture. Try using less text or a smaller font size.");
        m_TexWidth = limit;
        m_TexHeight = limit;
        // The table is empty now: the texture and packing start again at the clamped size too, so
        // later glyphs never land on cells of entries that are gone.
        result = false;
    }

    Texture2D* texture = GlyphTexture(m_Texture);
    if (texture == nullptr)
        return false;
    // Its texels live only on the device.
    texture->SetIsUnreloadable(true);
    const int width = int(m_TexWidth), height = int(m_TexHeight);
    // Storage of the right size that is already uploaded is kept and merely cleared below.
    if (texture->GetDataWidth() != width || texture->GetDataHeight() != height || !texture->IsTextureUploaded())
    {
        if (!texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1))
            return false;
        texture->UpdateImageData();
    }
    // Glyph texels live only on the device: without one (tools, headless checks) the cache still lays
    // glyphs out, and uploads nothing.
    if (IsGfxDevice())
    {
        // Glyph uploads write just the bitmap's own box, so old texels would otherwise remain
        // visible in the padding around new glyphs.
        const size_t size = size_t(width) * size_t(height);
        TempImage zeros(size);
        if (zeros.data != nullptr)
        {
            std::memset(zeros.data, 0, size);
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), zeros.data, 0, 0, 0, width, height,
                                                  kTexFormatAlpha8, UploadColorSpace(*texture));
        }
    }
    ResetPackingData();
    m_GlyphTileIndex = 0;
    // The tile side never exceeds the texture width and otherwise does not shrink. Font size 20
    // asks for 160, rounded up to 256; a texture 128 wide caps that at 128.
    m_GlyphTileSize = std::min(m_TexWidth, std::max(m_GlyphTileSize, PowerOfTwoAtLeast(int64_t(m_FontSize) * 8)));
    return result;
}

// Starts an empty tile with its corner as the sole candidate. Clearing the set invalidates
// m_CurrentPosition, so it has to be set again here.
void Font::ResetPackingData()
{
    m_TexturePositions.clear();
    m_TexturePositions.insert(TexturePosition{0, 0});
    m_IntRects.clear();
    m_CurrentPosition = m_TexturePositions.begin();
}

// Cells may touch but not overlap: one at x 0 with width 10 leaves x 10 free, since 10 > 10 is
// false.
bool Font::IsRectFree(const IntRect& r) const
{
    const int tile = int(m_GlyphTileSize);
    if (r.x < 0 || r.y < 0 || r.x + r.width > tile || r.y + r.height > tile)
        return false;
    for (const IntRect& u : m_IntRects)
        if (u.x + u.width > r.x && u.y + u.height > r.y && u.x < r.x + r.width && u.y < r.y + r.height)
            return false;
    return true;
}

// Rasterises one glyph, finds it a cell in the current or a later tile, uploads it and records its
// entry. It does not look for an existing entry, so the caller checks first. A blank glyph also
// takes a cell and gets an entry. False means that no remaining tile had room, and then no entry
// is added.
bool Font::AddCharacterToTexture(unsigned ch, int size, unsigned style)
{
    unsigned w = 0, h = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0F;
    // The default style affects the rasterising alone; the entry is stored below under the style
    // that was requested, so a later look-up with the same request matches.
    const uint8_t* bitmap =
        gCharacterBitmapSource != nullptr
            ? gCharacterBitmapSource(*this, w, h, pitch, vert, advance, ch, size, style | m_DefaultStyle)
            : GetCharacterBitmap(w, h, pitch, vert, advance, ch, size, style | m_DefaultStyle);
    // Dimensions without a bitmap are treated as a blank glyph with no advance. A null bitmap of
    // zero area keeps the advance it reported.
    if (bitmap == nullptr && w * h != 0)
    {
        w = h = 0;
        advance = 0.0F;
    }

    // Wide glyphs are stored turned, so that cells stay taller than wide.
    bool flipped = false;
    // A copy is needed to turn the glyph or to drop the unused bytes at the end of each row.
    TempImage turned(bitmap != nullptr && (w > h || pitch > w) ? size_t(w) * h : 0);
    if (w > h)
    {
        // In a glyph 3 wide and 2 high, the top left texel goes to (3 - 1 - 0) * 2 + (2 - 1 - 0) =
        // 5, the last texel of an image 2 wide and 3 high.
        if (bitmap != nullptr)
            for (unsigned j = 0; j < h; ++j)
                for (unsigned i = 0; i < w; ++i)
                    turned.data[size_t(w - 1 - i) * h + (h - 1 - j)] = bitmap[size_t(j) * pitch + i];
        // Only the stored image changes shape. The quad in vert stays upright, and the flipped
        // flag tells users of the entry that the texels are turned.
        std::swap(w, h);
        pitch = w;
        flipped = true;
    }
    else if (pitch > w)
    {
        // The upload below takes pitch as the image width, so rows must be tightly packed or their
        // spare bytes would be written beside the glyph.
        if (bitmap != nullptr)
            for (unsigned j = 0; j < h; ++j)
                std::memcpy(turned.data + size_t(j) * w, bitmap + size_t(j) * pitch, w);
        pitch = w;
    }
    const uint8_t* image = turned.data != nullptr ? turned.data : bitmap;

    const int p = m_CharacterPadding;
    // The quad grows by the padding on every side, with its height running negative from y: with
    // padding 1, y 10 and height -12 become 11 and -14.
    vert.x -= float(p);
    vert.y += float(p);
    vert.width += float(2 * p);
    vert.height -= float(2 * p);

    // Spacing is added once, as a gap after the glyph, while padding lies on both sides. A 10 by
    // 14 glyph with spacing 1 and padding 1 takes 13 by 17.
    IntRect cell = {0, 0, int(w) + m_CharacterSpacing + 2 * p, int(h) + m_CharacterSpacing + 2 * p};
    const unsigned tileCount = (m_TexWidth / m_GlyphTileSize) * (m_TexHeight / m_GlyphTileSize);
    TexturePositions::iterator found = m_TexturePositions.end();
    // The search resumes after the last corner used, so corners already rejected are not retried
    // for each glyph. If that finds nothing it wraps once to the first corner; fromFirst stops it
    // from wrapping again.
    for (;;)
    {
        const bool fromFirst = m_CurrentPosition == m_TexturePositions.begin();
        for (TexturePositions::iterator it = m_CurrentPosition; it != m_TexturePositions.end() && found == m_TexturePositions.end(); ++it)
        {
            cell.x = it->x;
            cell.y = it->y;
            if (IsRectFree(cell))
                found = it;
        }
        if (found == m_TexturePositions.end() && !fromFirst)
        {
            m_CurrentPosition = m_TexturePositions.begin();
            continue;
        }
        if (found != m_TexturePositions.end())
            break;
        // The tile is full: later glyphs go to the next one.
        if (m_GlyphTileIndex + 1 >= tileCount)
            return false;
        // Cells are relative to their tile, so the list restarts with each one. Space left in the
        // previous tile is given up until the next reset.
        ++m_GlyphTileIndex;
        ResetPackingData();
    }
    cell.x = found->x;
    cell.y = found->y;

    // Slide the cell towards the tile's corner while it stays free (never onto row or column 0).
    for (IntRect moved = cell; moved.x - 1 >= 1;)
    {
        --moved.x;
        if (!IsRectFree(moved))
            break;
        cell = moved;
    }
    // Runs after the horizontal slide and from its result, closing vertical gaps. A cell at y 5
    // can reach y 1 at most, and one already at 0 stays there.
    for (IntRect moved = cell; moved.y - 1 >= 1;)
    {
        --moved.y;
        if (!IsRectFree(moved))
            break;
        cell = moved;
    }

    m_IntRects.push_back(cell);
    // The successor must be taken before the erase, which invalidates found but no other iterator
    // of the set.
    m_CurrentPosition = std::next(found);
    m_TexturePositions.erase(found);
    // The corners right of and below the cell become candidates. They may sort before
    // m_CurrentPosition, in which case the wrap in the search reaches them.
    m_TexturePositions.insert(TexturePosition{cell.x + cell.width, cell.y});
    m_TexturePositions.insert(TexturePosition{cell.x, cell.y + cell.height});

    // Tiles run left to right, then down. Tile 3 of side 256 in a texture 512 wide starts at 768,
    // which gives x 768 % 512 = 256 and y 256 * (768 / 512) = 256.
    const uint64_t tileStart = uint64_t(m_GlyphTileIndex) * m_GlyphTileSize;
    const int X = cell.x + int(tileStart % m_TexWidth);
    const int Y = cell.y + int(m_GlyphTileSize * (tileStart / m_TexWidth));

    if (image != nullptr)
    {
        Texture2D* texture = GlyphTexture(m_Texture);
        // Stored spacing and padding come from the asset: nothing is written outside the texture.
        const bool inside = X + p >= 0 && Y + p >= 0 && int64_t(X) + p + pitch <= int64_t(m_TexWidth) &&
                            int64_t(Y) + p + h <= int64_t(m_TexHeight);
        // Skipping the upload does not skip the entry: layout gets its metrics and coordinates
        // either way.
        if (texture != nullptr && inside && IsGfxDevice())
            GetGfxDevice().UploadTextureSubData2D(texture->GetTextureID(), image, 0, X + p, Y + p, int(pitch), int(h),
                                                  kTexFormatAlpha8, UploadColorSpace(*texture));
    }

    const float W = float(m_TexWidth), H = float(m_TexHeight);
    // Covers the glyph and its padding but not the spacing, starting from the far row with a
    // negative height. A 10 by 14 glyph with padding 1 at the origin of a 256 by 256 texture gives
    // (0, 0.0625, 0.046875, -0.0625).
    const Rectf uv(float(X) / W, float(Y + int(h) + 2 * p) / H, float(int(w) + 2 * p) / W, -float(int(h) + 2 * p) / H);
    AddCharacterInfoEntry(uv, vert, advance, int(ch), flipped, size, style);
    return true;
}

// Changes the sizes alone; ResetCachedTexture must follow to apply the limit, resize the texture
// and restart the packing. The shorter side doubles, and on a tie the height: 256 by 256 becomes
// 256 by 512, then 512 by 512.
void Font::GrowTexture(int maxSize)
{
    if (m_TexWidth < m_TexHeight)
        m_TexWidth *= 2;
    else
        m_TexHeight *= 2;
    m_GlyphTileSize = std::min(m_TexWidth, std::max(m_GlyphTileSize, PowerOfTwoAtLeast(int64_t(maxSize) * 4)));
}

// Must run before ResetCachedTexture, which empties the table read here. The text comes first so
// that the start positions of its format changes still hold. A character may appear twice; the
// caller skips it once it is in the texture.
UTF16* Font::CollectAllUsedCharacters(const UTF16* chars, int& length, int*& sizes, unsigned*& styles)
{
    int used = 0;
    // This condition must match the one in the copying loop below, or the arrays would be sized
    // wrongly.
    for (const CharacterInfo& info : m_CharacterRects)
        if (info.lastUsedInFrame == s_FrameCount)
            ++used;
    const int n = length + used;
    const size_t count = size_t(std::max(n, 1));
    UTF16* collected = static_cast<UTF16*>(QUARN_MALLOC(kMemFont, count * sizeof(UTF16)));
    sizes = static_cast<int*>(QUARN_MALLOC(kMemFont, count * sizeof(int)));
    styles = static_cast<unsigned*>(QUARN_MALLOC(kMemFont, count * sizeof(unsigned)));
    for (int i = 0; i < length; ++i)
    {
        collected[i] = chars[i];
        // Size 0 cannot serve as the mark because it is a valid request for the font's default
        // size.
        sizes[i] = -1;
        styles[i] = unsigned(-1);
    }
    int at = length;
    for (const CharacterInfo& info : m_CharacterRects)
        if (info.lastUsedInFrame == s_FrameCount)
        {
            collected[at] = UTF16(info.index);
            sizes[at] = info.size;
            styles[at] = info.style;
            ++at;
        }
    length = n;
    return collected;
}

// Each pass walks the whole text and adds what is missing. The first time the texture fills, it is
// rebuilt with this frame's characters; each later time it grows first. Every reset empties the
// table, so the pass starts over. The loop ends when a pass completes or ResetCachedTexture
// refuses.
bool Font::CacheFontForText(const UTF16* chars, int length, int size, unsigned style, const TextFormatChange* changes,
                            int changeCount)
{
    if (!IsDynamic())
        return true;
    if (static_cast<Texture*>(m_Texture) == nullptr && !ResetCachedTexture())
        return false;

    // Kept across passes, so GrowTexture sees the largest size met so far.
    int maxSize = 0;
    UTF16* collected = nullptr;
    int* sizes = nullptr;
    unsigned* styles = nullptr;
    // The three arrays are allocated together, so testing one pointer covers them all.
    const auto release = [&]() {
        if (collected != nullptr)
        {
            QUARN_FREE(kMemFont, collected);
            QUARN_FREE(kMemFont, sizes);
            QUARN_FREE(kMemFont, styles);
            collected = nullptr;
        }
    };

    const UTF16* text = chars;
    int textLength = length;
    for (;;)
    {
        // One pass over the text: false when the texture filled up.
        bool complete = true;
        // Rebuilt for each pass, since the pushes of an aborted pass would otherwise carry over.
        FormatStack formats(ColorRGBA32(255, 255, 255, 255), size, int(style));
        int next = 0;
        for (int i = 0; i < textLength; ++i)
        {
            // Skips markup, including adjacent tags. In "<b>Hi</b>" a change at 0 with skip 3
            // moves i to the H, and one at 5 with skip 4 moves it to 9, the end of the text, which
            // the check after this loop catches.
            while (next < changeCount && i >= changes[next].start)
            {
                formats.PushFormat(changes[next]);
                i += changes[next].skip;
                ++next;
            }
            if (i >= textLength)
                break;
            int s = formats.Top().size;
            unsigned t = unsigned(formats.Top().style);
            // Applies to the characters appended from the table, which keep the size and style
            // they were stored with whatever format the text ends in.
            if (sizes != nullptr && sizes[i] != -1)
            {
                s = sizes[i];
                t = styles[i];
            }
            // Resolved before maxSize is updated, so that default-sized text counts towards the
            // tile size too.
            if (s == 0)
                s = m_FontSize;
            maxSize = std::max(maxSize, s);
            if (!HasCharacterDynamic(text[i]) || HasCharacterInTexture(text[i], s, t))
                continue;
            if (!AddCharacterToTexture(text[i], s, t))
            {
                complete = false;
                break;
            }
        }
        if (complete)
            break;
        // Full: first again with only this frame's characters, then at growing sizes.
        if (collected == nullptr)
        {
            textLength = length;
            collected = CollectAllUsedCharacters(chars, textLength, sizes, styles);
            text = collected;
        }
        else
            GrowTexture(maxSize);
        if (!ResetCachedTexture())
        {
            release();
            return false;
        }
    }

    // Collected characters mean the texture was rebuilt, so coordinates already handed out are
    // stale and text has to be generated again.
    if (collected != nullptr)
    {
        release();
        // Rebuilding meshes may request characters and come back into this method. A nested
        // rebuild leaves the depth at 1 or more and skips the callback, so scripts hear of it
        // once, after the outermost rebuild.
        ++gFontRebuildDepth;
        TextMeshGenerator2::Flush();
        ApplyToMeshes();
        --gFontRebuildDepth;
        if (gFontRebuildDepth == 0)
            InvokeFontTextureRebuildCallback();
    }
    return true;
}

// Does nothing without a scripting manager or when the font has no script object to call.
void Font::InvokeFontTextureRebuildCallback()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return;
    ScriptingObject* wrapper = Scripting::ScriptingWrapperFor(this);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().font_InvokeTextureRebuilt_Internal);
    invocation.target = wrapper;
    invocation.logContextInstanceID = GetInstanceID();
    invocation.Invoke();
}
