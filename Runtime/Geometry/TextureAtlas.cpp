/*
 * Packs several textures into one atlas and reports where each landed as a rectangle in fractions
 * of the atlas size. PackTextureAtlasSimple drops null and repeated entries and hands the rest to
 * PackTextureAtlas, which places them largest first in a binary tree of rectangles. If they do not
 * fit, the atlas grows to its maximum, and after that the textures shrink. The pixels are copied
 * only once the layout is final, either as compressed blocks or through image blits. The leaves
 * returned by Node::Insert belong to the tree and must outlive the copying.
 */
#include "Runtime/Geometry/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using TextureAtlasPacking::Node;

namespace
{
const int kMaxShrinkAttempts = 100;

enum DXTMode
{
    kDXTNone = 0,
    kDXT1Atlas = 1,
    kDXT5Atlas = 2
};

// Halves a side larger than the maximum until it fits; reports whether it was halved.
bool ReduceSide(int& side, int maxSize)
{
    // Sides below 5 are left alone, and the loop stops after halving a side of 9 or less. A side
    // of 1000 with a maximum of 256 goes to 500 and then 250.
    if (side <= maxSize || side < 5)
        return false;
    while (side > maxSize)
    {
        const bool last = side <= 9;
        side /= 2;
        if (last)
            break;
    }
    return true;
}

int SplitStart(float size, bool alignTo4)
{
    int s = int(size);
    // Rounds up to a multiple of 4 so that the neighbouring cell starts on a compressed block: 37
    // becomes 40, 36 stays.
    if (alignTo4)
        s = (s + 3) / 4 * 4;
    return s;
}
}

// Turns the node back into an empty leaf but leaves m_NodeRect for the caller to set. Leaf
// pointers from earlier inserts are invalid afterwards.
void Node::Reset()
{
    delete m_Child[0];
    delete m_Child[1];
    m_Child[0] = m_Child[1] = nullptr;
    m_Taken = false;
}

// Finds a free leaf for the given size, splitting larger leaves on the way, and returns null when
// nothing fits. In a 64x64 root with padding 2, a 16x16 texture first cuts off a 64x18 strip, then
// an 18x18 cell, and takes that.
Node* Node::Insert(float width, float height, float padding, bool alignTo4)
{
    if (m_Child[0] != nullptr)
    {
        if (Node* node = m_Child[0]->Insert(width, height, padding, alignTo4))
            return node;
        return m_Child[1]->Insert(width, height, padding, alignTo4);
    }
    if (m_Taken)
        return nullptr;
    const RectT<float>& r = m_NodeRect;
    // The half pixel absorbs rounding in the float sizes.
    if (r.width - padding + 0.5f < width || r.height - padding + 0.5f < height)
        return nullptr;
    const float dw = r.width - width;
    const float dh = r.height - height;
    // Takes the whole leaf when the rest is too small to be worth splitting, so a leaf can be
    // larger than its texture.
    if ((dw <= 2.0f * padding && dh <= 2.0f * padding) || (alignTo4 && dw < 4.0f && dh < 4.0f))
    {
        m_Taken = true;
        return this;
    }
    m_Child[0] = new Node();
    m_Child[1] = new Node();
    // Cuts along the axis with more space left over, which keeps the remaining piece large. The
    // first child gets exactly size plus padding; with alignTo4 the second may start a little
    // later.
    if (dw > dh)
    {
        const float start = r.x + float(SplitStart(width + padding, alignTo4));
        m_Child[0]->m_NodeRect = RectT<float>(r.x, r.y, (r.x + width + padding) - r.x, r.height);
        m_Child[1]->m_NodeRect = RectT<float>(start, r.y, (r.x + r.width) - start, r.height);
    }
    else
    {
        const float start = r.y + float(SplitStart(height + padding, alignTo4));
        m_Child[0]->m_NodeRect = RectT<float>(r.x, r.y, r.width, (r.y + height + padding) - r.y);
        m_Child[1]->m_NodeRect = RectT<float>(r.x, start, r.width, (r.y + r.height) - start);
    }
    return m_Child[0]->Insert(width, height, padding, alignTo4);
}

namespace
{
void FillCompressed(Texture2D* atlas, Texture2D* input, const Node& leaf, int w, int h)
{
    const TextureFormat atlasFormat = atlas->GetTextureFormat();
    const TextureFormat inputFormat = input->GetTextureFormat();
    const int blockBytes = atlasFormat == kTexFormatDXT1 ? 8 : 16;
    const int levels = std::min(input->CountDataMipmaps(), atlas->CountDataMipmaps());
    const uint8_t* source = input->GetRawImageData();
    // The cell keeps the zero bytes it was cleared to, and packing goes on with the other
    // textures.
    if (source == nullptr)
    {
        ErrorString(Format("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in "
                           "the texture importer advanced settings\n",
                           input->GetName()));
        return;
    }
    uint8_t* level = atlas->GetRawImageData();
    int x = int(leaf.m_NodeRect.x), y = int(leaf.m_NodeRect.y);
    int nw = int(leaf.m_NodeRect.width), nh = int(leaf.m_NodeRect.height);
    int W = atlas->GetDataWidth(), H = atlas->GetDataHeight();
    for (int m = 0; m < levels; ++m)
    {
        // Compressed data is addressed in 4x4 blocks. With x = 8, y = 4, W = 64 and 8 bytes per
        // block, the offset is (1 * 16 + 2) * 8 = 144.
        uint8_t* destination = level + (int64_t(y / 4) * (W / 4) + x / 4) * blockBytes;
        if (inputFormat == atlasFormat)
            BlitCopyCompressedImage(inputFormat, source, w, h, destination, W, H, false);
        else if (inputFormat == kTexFormatDXT1 && atlasFormat == kTexFormatDXT5)
            BlitCopyCompressedDXT1ToDXT5(source, w, h, destination, W);
        // The next level can be copied only if its cell still starts on a block boundary and
        // covers at least one block. At x = 8 the second level starts at 4 and is copied, but the
        // third would start at 2, so the loop ends there.
        if ((x / 2) % 4 != 0 || (y / 2) % 4 != 0 || nw < 8 || nh < 8)
            break;
        source += CalculateImageSize(w, h, inputFormat);
        level += CalculateImageSize(W, H, atlasFormat);
        x /= 2;
        y /= 2;
        nw /= 2;
        nh /= 2;
        // Sizes stop at 4 because even the smallest level occupies a full block.
        w = std::max(w / 2, 4);
        h = std::max(h / 2, 4);
        W = std::max(W / 2, 4);
        H = std::max(H / 2, 4);
    }
}

void FillUncompressed(Texture2D* atlas, Texture2D* input, const Node& leaf, int w, int h, int padding, Image& scratch)
{
    // Takes the padding off the leaf and caps the result at the texture's packed size, so slack in
    // a larger leaf does not stretch the image.
    int cellW = std::min(std::max(int(leaf.m_NodeRect.width) - padding, 1), w);
    int cellH = std::min(std::max(int(leaf.m_NodeRect.height) - padding, 1), h);
    int x = int(leaf.m_NodeRect.x), y = int(leaf.m_NodeRect.y);
    const int levels = std::min(input->CountDataMipmaps(), atlas->CountDataMipmaps());
    for (int m = 0; m < levels; ++m)
    {
        ImageReference atlasLevel;
        // After enough halvings a cell reaches size 0, and that level is skipped.
        if (cellW > 0 && cellH > 0 && atlas->GetWriteImageReference(&atlasLevel, 0, m))
        {
            ImageReference cell = atlasLevel.ClipImage(x, y, cellW, cellH);
            ImageReference source;
            bool haveSource = input->GetWriteImageReference(&source, 0, m);
            if (!haveSource)
            {
                scratch.SetImage(w, h, kTexFormatRGBA32, false);
                // An input that cannot be read leaves its cell clear rather than copying whatever
                // the scratch image held.
                haveSource = input->ExtractImage(&scratch, 0);
                source = scratch;
            }
            // Textures that were reduced for packing still have their full-size pixels here, so
            // the size mismatch selects the bilinear scaling.
            if (haveSource && cell.GetWidth() > 0 && cell.GetHeight() > 0)
                cell.BlitImage(source, source.GetWidth() == cellW && source.GetHeight() == cellH
                                           ? ImageReference::kBlitCopy
                                           : ImageReference::kBlitBilinearScale);
        }
        cellW /= 2;
        cellH /= 2;
        x /= 2;
        y /= 2;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}
}

// Expects non-null textures and writes one rectangle per input, in input order. Returns false when
// the textures cannot be made to fit or the atlas cannot be initialised.
bool PackTextureAtlas(Texture2D* atlas, int maxAtlasSize, int count, Texture2D** textures, RectT<float>* outRects,
                      int padding, int textureOptions)
{
    const int maxSize = std::max(maxAtlasSize, 8);
    std::vector<int> widths(static_cast<size_t>(count)), heights(static_cast<size_t>(count));
    int dxtMode = kDXT1Atlas;
    bool anyMips = false, anyWithoutMips = false, all4444 = true;
    for (int i = 0; i < count; ++i)
    {
        Texture2D* t = textures[i];
        widths[size_t(i)] = t->GetDataWidth();
        heights[size_t(i)] = t->GetDataHeight();
        const bool halvedW = ReduceSide(widths[size_t(i)], maxSize);
        const bool halvedH = ReduceSide(heights[size_t(i)], maxSize);
        const TextureFormat format = t->GetTextureFormat();
        if (format != kTexFormatARGB4444 && format != kTexFormatRGBA4444)
            all4444 = false;
        // Compressed blocks are copied unscaled, so a single reduced or uncompressed texture
        // switches compression off for good. Otherwise one DXT5 input raises the atlas to DXT5,
        // and DXT1 inputs are converted while copying.
        if (halvedW || halvedH || (format != kTexFormatDXT1 && format != kTexFormatDXT5))
            dxtMode = kDXTNone;
        else if (format == kTexFormatDXT5 && dxtMode == kDXT1Atlas)
            dxtMode = kDXT5Atlas;
        if (t->HasMipMap())
            anyMips = true;
        else
            anyWithoutMips = true;
    }
    if (anyMips && anyWithoutMips)
        dxtMode = kDXTNone;

    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    // Large textures go first, while there are still large free areas. The stable sort keeps equal
    // areas in input order, and the 64-bit product avoids overflow.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return int64_t(widths[size_t(a)]) * heights[size_t(a)] > int64_t(widths[size_t(b)]) * heights[size_t(b)];
    });

    int64_t area = 0;
    for (int i = 0; i < count; ++i)
        area += int64_t(widths[size_t(i)]) * heights[size_t(i)];
    // Starts from a roughly square guess. An area of 10000 gives a width of 128 from its root of
    // 100, and a height of 128 from 10000 / 128 = 78.
    int atlasW = std::min(maxSize, NextPowerOfTwo(int64_t(std::sqrt(float(area)))));
    int atlasH = std::min(maxSize, NextPowerOfTwo(area / atlasW));

    Node root;
    std::vector<Node*> leaves(static_cast<size_t>(count));
    int shrinkAttempts = 0;
    for (;;)
    {
        root.Reset();
        root.m_NodeRect = RectT<float>(0, 0, float(atlasW), float(atlasH));
        bool fits = true;
        for (int index : order)
        {
            leaves[size_t(index)] = root.Insert(float(widths[size_t(index)]), float(heights[size_t(index)]), float(padding),
                                                dxtMode != kDXTNone);
            if (leaves[size_t(index)] == nullptr)
            {
                fits = false;
                break;
            }
        }
        if (fits)
            break;
        if (atlasW == maxSize && atlasH == maxSize)
        {
            // With the atlas at its maximum, the textures shrink to three quarters instead, for
            // example 100 to 75 to 56. Scaled textures cannot be copied as blocks, hence the
            // switch to uncompressed.
            for (int i = 0; i < count; ++i)
                if (widths[size_t(i)] >= 5 && heights[size_t(i)] >= 5)
                {
                    widths[size_t(i)] = 3 * widths[size_t(i)] / 4;
                    heights[size_t(i)] = 3 * heights[size_t(i)] / 4;
                }
            dxtMode = kDXTNone;
            if (++shrinkAttempts >= kMaxShrinkAttempts)
                return false;
        }
        // Each side stays within the maximum, also when the maximum is not a power of two.
        else if (atlasW == maxSize)
            atlasH = std::min(atlasH * 2, maxSize);
        else if (atlasH == maxSize)
            atlasW = std::min(atlasW * 2, maxSize);
        else if (atlasW < atlasH)
            atlasW = std::min(atlasW * 2, maxSize);
        else
            atlasH = std::min(atlasH * 2, maxSize);
    }

    const float W = float(atlasW), H = float(atlasH);
    for (int i = 0; i < count; ++i)
    {
        const RectT<float>& r = leaves[size_t(i)]->m_NodeRect;
        const float w = float(widths[size_t(i)]), h = float(heights[size_t(i)]);
        // Uses the texture's packed size and not the leaf's, so padding and slack stay outside the
        // rectangle. At r.x = 18, w = 16 and W = 64, x is 0.28125 and the width is 0.25.
        outRects[i] = RectT<float>(r.x / W, r.y / H, (w + r.x) / W - r.x / W, (h + r.y) / H - r.y / H);
    }

    TextureFormat format = kTexFormatARGB32;
    if (dxtMode == kDXT1Atlas)
        format = kTexFormatDXT1;
    else if (dxtMode == kDXT5Atlas)
        format = kTexFormatDXT5;
    else if (all4444 && gGraphicsCaps.supportsTextureFormat[kTexFormatARGB4444])
        format = kTexFormatARGB4444;
    else if (all4444 && gGraphicsCaps.supportsTextureFormat[kTexFormatRGBA4444])
        format = kTexFormatRGBA4444;

    if (!atlas->InitTexture(atlasW, atlasH, format, textureOptions | (anyMips ? Texture2D::kMipmapMask : 0), 1, 0))
        return false;
    // Gaps between cells, unreadable inputs and skipped mip levels are never written later, so
    // they need defined contents.
    std::memset(atlas->GetRawImageData(), 0, size_t(atlas->GetCompleteImageSize()));

    Image scratch;
    for (int index : order)
    {
        if (dxtMode != kDXTNone)
            FillCompressed(atlas, textures[index], *leaves[size_t(index)], widths[size_t(index)], heights[size_t(index)]);
        else
            FillUncompressed(atlas, textures[index], *leaves[size_t(index)], widths[size_t(index)], heights[size_t(index)],
                             padding, scratch);
    }
    return true;
}

bool PackTextureAtlasSimple(Texture2D* atlas, int maxAtlasSize, int count, Texture2D** textures, RectT<float>* outRects,
                            int padding, bool upload, bool markNoLongerReadable)
{
    const int maxSize = std::min(maxAtlasSize, gGraphicsCaps.maxTextureSize);
    std::vector<Texture2D*> distinct;
    std::vector<int> indexOf(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i)
    {
        if (textures[i] == nullptr)
        {
            outRects[i] = RectT<float>(0, 0, 0, 0);
            continue;
        }
        std::vector<Texture2D*>::iterator found = std::find(distinct.begin(), distinct.end(), textures[i]);
        // The index is taken before push_back, which may invalidate the iterator. For a new
        // texture, found is the end, so the difference is the index it is about to get.
        indexOf[size_t(i)] = int(found - distinct.begin());
        if (found == distinct.end())
            distinct.push_back(textures[i]);
    }
    if (!distinct.empty())
    {
        std::vector<RectT<float> > rects(distinct.size());
        if (!PackTextureAtlas(atlas, maxSize, int(distinct.size()), distinct.data(), rects.data(), padding,
                              upload ? 0 : Texture2D::kNoReleaseTexelsMask))
            return false;
        // Repeated textures share the rectangle of their one packed copy.
        for (int i = 0; i < count; ++i)
            if (indexOf[size_t(i)] >= 0)
                outRects[i] = rects[size_t(indexOf[size_t(i)])];
    }
    if (upload)
    {
        // Mip levels of a compressed atlas come from the inputs' own levels and are not rebuilt.
        if (!IsCompressedTextureFormat(atlas->GetTextureFormat()))
            atlas->RebuildMipMap();
        if (markNoLongerReadable)
        {
            // The flags are set before AwakeFromLoad so that they are already in place when it
            // runs.
            atlas->SetIsReadable(false);
            atlas->SetIsUnreloadable(false);
        }
        atlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return true;
}
