/*
 * Keeps laid-out texts as cached meshes and draws them. A lookup compares the requested text, font
 * and settings with the stored entries; on a miss it runs a NativeTextGenerator, whose vertices,
 * triangles, bounds and cursor positions end up in a new entry. The caller then asks that entry
 * for its offset or a cursor position inside a rectangle, and draws it by copying its mesh into
 * the device's dynamic vertex buffer. The entry list and each entry's last-used frame are the
 * shared state: a hit or a draw renews the frame, and garbage collection deletes entries whose
 * frame is too old.
 */
#include "Runtime/IMGUI/TextMeshGenerator2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/IMGUI/ITextFont.h"
#include "Runtime/IMGUI/TextGenerator.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// An entry goes when it was last used more than this many frames ago.
constexpr int kUnusedFramesBeforeCollect = 5;
// Mask and stride describe one interleaved vertex: 12 bytes of position, 4 of colour and 8 of
// texture coordinate make 24. Change them together, and with the channels SetMeshData fills, or
// the block copy at draw time no longer matches.
constexpr uint32_t kTextMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
constexpr uint32_t kTextMeshStride = 24;
// Index lists below this many bytes are laid out on the stack.
constexpr size_t kStackIndexBytes = 2000;

dynamic_array<TextMeshGenerator2*>& Entries()
{
    static dynamic_array<TextMeshGenerator2*> entries(kMemFont);
    return entries;
}

int CurrentFrame()
{
    // Without a time manager the frame reads as 0, so entries stamped and checked in that state do
    // not age.
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// The built-in font, found on first need; kept by instance id so a destroyed font is never reached.
ITextFont* GetDefaultFont()
{
    static int defaultFontID = 0;
    // A stale id fails the lookup or the cast and falls through to load the font again. A failed
    // load stores 0, so the next call retries.
    if (defaultFontID != 0)
        if (ITextFont* font = dynamic_cast<ITextFont*>(Object::IDToPointerNoThreadCheck(defaultFontID)))
            return font;
    Object* object = GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf");
    ITextFont* font = dynamic_cast<ITextFont*>(object);
    defaultFontID = font != nullptr ? object->GetInstanceID() : 0;
    return font;
}

// A tab size as a whole number of spaces; unusable values give 0 (tabs then advance like spaces).
int TabSpaces(float tabSize)
{
    // Written as a negated comparison so that NaN is turned away along with negative sizes.
    if (!(tabSize >= 0.0F))
        return 0;
    // The cap comes before the conversion because converting a float beyond the range of int is
    // undefined. A size of 4.9 gives 4.
    return tabSize > 65536.0F ? 65536 : int(tabSize);
}
} // namespace

// Stores only the lookup key and layout settings; the mesh, rectangle and cursor positions come
// from Generate.
TextMeshGenerator2::TextMeshGenerator2(const UTF16String& text, int fontInstanceID, int anchor, int alignment,
                                       float wordWrapWidth, float tabSize, float lineSpacing, bool richText,
                                       bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
    : m_WordWrapWidth(wordWrapWidth)
    , m_Anchor(anchor)
    , m_Alignment(alignment)
    , m_LineSpacingFactor(lineSpacing)
    , m_TabSize(tabSize)
    , m_RichText(richText)
    , m_FontInstanceID(fontInstanceID)
    , m_RequestedSize(fontSize)
    , m_FontStyle(fontStyle)
    , m_Color(color)
    , m_PixelCorrect(pixelCorrect)
    , m_Text(text)
    , m_CursorPositions(kMemFont)
{
}

TextMeshGenerator2::~TextMeshGenerator2()
{
    // Engine clean-up may have destroyed every object already.
    if (m_Mesh != nullptr && Object::IDToPointerNoThreadCheck(m_MeshInstanceID) == m_Mesh)
        DestroySingleObject(m_Mesh);
}

// The cache owns the returned entry. The reference stays good until GarbageCollect or
// DeleteAllEntries removes the entry, so callers should look it up again rather than hold it
// across frames.
TextMeshGenerator2& TextMeshGenerator2::Get(const UTF16String& text, ITextFont* font, int anchor, int alignment,
                                            float wordWrapWidth, float tabSize, float lineSpacing, bool richText,
                                            bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (font == nullptr)
        font = GetDefaultFont();
    bool overrideDropped = false;
    // The overrides are dropped before the search, so a request with a size or style on a
    // non-dynamic font shares the entry of the same request without them.
    if (font != nullptr && !font->IsDynamic() && (fontSize != 0 || fontStyle != 0))
    {
        overrideDropped = true;
        fontSize = 0;
        fontStyle = 0;
    }
    // Resolved before the search because entries store the final alignment. An anchor outside 0 to
    // 8, kDontCare included, falls back to left.
    if (alignment == kAuto)
        alignment = anchor >= 0 && anchor <= 8 ? kTextAnchorToAlignment[anchor] : kLeft;
    const int fontID = font != nullptr ? font->GetFontInstanceID() : 0;

    for (TextMeshGenerator2* entry : Entries())
    {
        // With kDontCare the alignment is ignored as well, so the entry found may have its lines
        // aligned differently from the request.
        const bool placed = anchor == kDontCare || (entry->m_Anchor == anchor && entry->m_Alignment == alignment);
        // Colour is part of the key because it is written into the vertices: the same text in two
        // colours takes two entries.
        if (entry->m_FontInstanceID == fontID && placed && entry->m_WordWrapWidth == wordWrapWidth && entry->m_TabSize == tabSize &&
            entry->m_LineSpacingFactor == lineSpacing && entry->m_Text == text && entry->m_RequestedSize == fontSize &&
            entry->m_FontStyle == fontStyle && entry->m_RichText == richText && entry->m_PixelCorrect == pixelCorrect &&
            entry->m_Color == color)
        {
            entry->m_LastUsedFrame = CurrentFrame();
            return *entry;
        }
    }

    // Reached only on a miss, so repeated requests served from the cache do not repeat the
    // warning.
    if (overrideDropped)
        WarningString("Font size and style overrides are only supported for dynamic fonts.");
    // An entry made for kDontCare is stored as upper left, which gives GetTextOffset a real anchor
    // to work with.
    TextMeshGenerator2* entry =
        QUARN_NEW(TextMeshGenerator2, kMemFont)(text, fontID, anchor == kDontCare ? 0 : anchor, alignment, wordWrapWidth, tabSize,
                                                lineSpacing, richText, pixelCorrect, color, fontSize, fontStyle);
    // With no font at all the entry is still cached, under font id 0 and without a mesh; drawing
    // it then does nothing but renew its frame.
    if (font != nullptr)
        entry->Generate(*font);
    Entries().push_back(entry);
    return *entry;
}

void TextMeshGenerator2::Generate(ITextFont& font)
{
    UIVertexArray vertices(kMemTempAlloc);
    // The height limit is FLT_MAX, so text is wrapped by width but not cut off by height, even
    // with out-of-bounds generation turned off.
    NativeTextGenerator generator(m_Text, &font, m_Color, m_RequestedSize, Vector2f(m_WordWrapWidth, FLT_MAX), m_RichText,
                                  m_FontStyle, m_LineSpacingFactor, m_Alignment, TabSpaces(m_TabSize), m_PixelCorrect, 1.0F,
                                  false, &vertices);
    generator.Setup();

    // Material 0 takes nearly every index: six per position, on the stack when small.
    alignas(16) uint16_t stackIndices[kStackIndexBytes / sizeof(uint16_t)];
    // Setup has to run first, as it settles the character count. 165 characters need 996 indices,
    // or 1992 bytes, and stay on the stack; 166 need 1002, or 2004 bytes, and go to the heap.
    const size_t indexCount = 6 * (size_t(generator.GetMaxChars()) + 1);
    uint16_t* indices = stackIndices;
    if (indexCount * sizeof(uint16_t) >= kStackIndexBytes)
        indices = static_cast<uint16_t*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, indexCount * sizeof(uint16_t), 16));
    // Lends the buffer to the list with size 0 and room for indexCount entries, so ProcessString
    // appends without allocating.
    generator.GetIndices(0).assign_external(indices, 0, indexCount);

    generator.ProcessString();
    // Must precede SetMeshData, which builds the mesh bounds from this rectangle.
    m_Rect = generator.GetBounds();
    generator.SetMeshData(*this);

    // The list lets go of the borrowed buffer before it is freed, since the generator itself lives
    // until the end of the function.
    generator.GetIndices(0).clear();
    if (indices != stackIndices)
        QUARN_FREE(kMemTempAlloc, indices);
}

void NativeTextGenerator::SetMeshData(TextMeshGenerator2& entry)
{
    Mesh* mesh = entry.m_Mesh;
    if (mesh == nullptr)
    {
        mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mesh->SetHideFlags(Object::kHideAndDontSave);
        // Rebuilt whenever the text changes: its vertex buffer is a dynamic one.
        mesh->MarkDynamic();
        entry.m_Mesh = mesh;
        entry.m_MeshInstanceID = mesh->GetInstanceID();
    }
    else
        mesh->Clear(true);

    const uint32_t vertexCount = uint32_t(GetVertexCount());
    // The size must be set before the iterators below are taken, because they point into the
    // resized storage.
    mesh->ResizeVertices(vertexCount, kTextMeshChannels, mesh->GetStreamsLayout(), mesh->GetChannelsLayout());
    // The colours are copied as they are; the flag tells the device which order they are in.
    mesh->SetVertexColorsSwizzled(gGraphicsCaps.needsBGRAVertexColors);
    const VertexData& data = mesh->GetVertexData();
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    StrideIterator<ColorRGBA32> colors = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    StrideIterator<Vector2f> uvs = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
    if (positions.GetPointer() != nullptr)
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            const UI::UIVertex& vertex = m_QuadBase[v];
            positions[v] = vertex.position;
            colors[v] = vertex.color;
            uvs[v] = vertex.uv0;
        }

    // One submesh per material. A material without triangles keeps its empty submesh, so submesh
    // numbers still equal material numbers.
    mesh->SetSubMeshCount(m_MaterialCount, false);
    for (int material = 0; material < m_MaterialCount; ++material)
        if (!m_Indices[material].empty())
            mesh->SetIndicesComplex(m_Indices[material].data(), int(m_Indices[material].size()), material, kPrimitiveTriangles,
                                    kIndices16Bit);

    const Rectf& r = entry.m_Rect;
    // Taking the minimum and maximum of both edges copes with a negative width or height, and the
    // 0 keeps the origin inside. For x 5, width 10, y 0, height -8 the corners are (0, -8) and
    // (15, 0), giving centre (7.5, -4) and half size (7.5, 4).
    const Vector3f low(std::min({0.0F, r.x, r.x + r.width}), std::min({0.0F, r.y, r.y + r.height}), 0.0F);
    const Vector3f high(std::max({0.0F, r.x, r.x + r.width}), std::max({0.0F, r.y, r.y + r.height}), 0.0F);
    mesh->SetBounds(AABB((low + high) * 0.5F, (high - low) * 0.5F));
    // The vertices were written straight into the mesh's storage, so the mesh has to be told that
    // its channels changed.
    mesh->SetChannelsDirty(mesh->GetAvailableChannels(), false);
    entry.m_CursorPositions = m_CursorPositions;
}

Vector2f TextMeshGenerator2::GetTextOffset(const Rectf& rect) const
{
    if (m_Anchor < 0 || m_Anchor > 8)
        return Vector2f(0, 0);
    // Anchors run row by row, three to a row. Lower centre, 7, gives column 1 and row 2.
    const int column = m_Anchor % 3;
    const int row = m_Anchor / 3;
    // The text width is not subtracted, because lines are already aligned around x = 0; the height
    // is, because lines grow downward from the top. Lower centre in a rectangle at (10, 20) sized
    // 100 by 50, with text 16 high, gives (60, 54).
    float x = column == 0 ? rect.x : column == 1 ? rect.x + rect.width * 0.5F : rect.x + rect.width;
    float y = row == 0 ? rect.y : row == 1 ? rect.y + (rect.height - m_Rect.height) * 0.5F : rect.y + rect.height - m_Rect.height;
    if (m_PixelCorrect)
    {
        // Adding a half and flooring sends halves upward for negative values too: 10.5 becomes 11
        // and -2.5 becomes -2.
        x = std::floor(x + 0.5F);
        y = std::floor(y + 0.5F);
    }
    return Vector2f(x, y);
}

Vector2f TextMeshGenerator2::GetCursorPosition(const Rectf& rect, int index) const
{
    const Vector2f offset = GetTextOffset(rect);
    if (index < 0)
        index = 0;
    // An index equal to the length is allowed: it is the cursor position after the last character.
    if (index > m_Text.length)
        index = m_Text.length;
    // 16382 is the last position whose four vertices fit 16-bit indices: 4 × 16382 + 4 is 65532,
    // while 16383 would give 65536.
    if (4 * int64_t(index) + 4 > 65535)
        index = 16382;
    if (m_CursorPositions.empty())
        return offset;
    // The layout may hold fewer positions than the text has characters, so the index is also held
    // to the list's last element.
    index = std::min(index, int(m_CursorPositions.size()) - 1);
    const Vector2f& cursor = m_CursorPositions[size_t(index)];
    return Vector2f(cursor.x + offset.x, cursor.y + offset.y);
}

void TextMeshGenerator2::RenderRaw(const ChannelAssigns& channels)
{
    if (m_Mesh != nullptr)
        RenderMeshWithDynamicChunk(*m_Mesh, channels, kTextMeshChannels, kTextMeshStride);
    m_LastUsedFrame = CurrentFrame();
}

// Draws the indices of all submeshes in a single call with whatever render state is current;
// nothing here switches materials between them.
void RenderMeshWithDynamicChunk(Mesh& mesh, const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride)
{
    const uint32_t vertexCount = uint32_t(mesh.GetVertexCount());
    const uint32_t indexCount = uint32_t(mesh.GetTotalndexCount());
    const VertexData& data = mesh.GetVertexData();
    // Only a mesh interleaved exactly as the chunk is laid out can be copied as a block.
    if (vertexCount == 0 || indexCount == 0 || data.GetDataPtr() == nullptr || data.GetChannelMask() != channelMask ||
        data.GetStream(0).stride != stride)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    // When the buffer cannot supply a chunk, the text is simply not drawn this time.
    if (!vbo.GetChunk(channelMask, vertexCount, indexCount, DynamicVBO::kChunkIndexedTriangles, &vertices, &indices))
        return;
    std::memcpy(vertices, data.GetDataPtr(), size_t(vertexCount) * stride);
    std::memcpy(indices, mesh.GetIndexBuffer().data(), size_t(indexCount) * sizeof(uint16_t));
    // The chunk must be filled and released before it can be drawn; the counts tell the buffer how
    // much of it was really used.
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(channels);
}

void TextMeshGenerator2::GarbageCollect()
{
    const int frame = CurrentFrame();
    dynamic_array<TextMeshGenerator2*>& entries = Entries();
    // Walking backwards keeps the erase harmless: only elements already visited move down.
    for (size_t k = entries.size(); k-- > 0;)
    {
        TextMeshGenerator2* entry = entries[k];
        // An entry last used in frame 10 survives a collection in frame 15 and goes in frame 16.
        if (frame - entry->m_LastUsedFrame > kUnusedFramesBeforeCollect)
        {
            entries.erase(entries.begin() + k);
            QUARN_DELETE(entry, kMemFont);
        }
    }
}

void TextMeshGenerator2::DeleteAllEntries()
{
    dynamic_array<TextMeshGenerator2*>& entries = Entries();
    while (!entries.empty())
    {
        TextMeshGenerator2* entry = entries.back();
        // Taken off the list before deletion, so the list never holds a pointer to a destroyed
        // entry.
        entries.pop_back();
        QUARN_DELETE(entry, kMemFont);
    }
    // The list's own storage goes too, so nothing of the cache outlives a clean-up.
    entries.clear();
}

int TextMeshGenerator2::GetEntryCount()
{
    return int(Entries().size());
}
