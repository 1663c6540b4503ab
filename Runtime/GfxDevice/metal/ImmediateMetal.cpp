/*
 * Gathers vertices given one at a time and draws them in chunks through the dynamic vertex buffer,
 * and keeps the per-unit texture transforms. Normal, colour and texture coordinate calls only
 * change the current vertex; ImmediateVertex adds the position and appends a copy. Begin must come
 * first to set the primitive type, and End draws what has been gathered. Long runs are cut by a
 * flush that ends one chunk and begins the next.
 */
#include "Runtime/GfxDevice/metal/ImmediateMetal.h"

#include <cstring>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The current normal, colour and texture coordinates are not reset, so they carry over from
// earlier use. Vertices not yet drawn are dropped.
void GfxDeviceMetal::ImmediateBegin(GfxPrimitiveType type)
{
    m_Immediate->type = type;
    m_Immediate->vertices.clear();
    m_Immediate->colorSet = false;
}

void GfxDeviceMetal::ImmediateFlush()
{
    // Strips continue where they were cut: the next chunk starts with the vertices the next
    // primitive shares with the last one drawn.
    ImmediateModeMetal& im = *m_Immediate;
    const size_t keep = im.type == kPrimitiveTriangleStripDeprecated ? 2 : im.type == kPrimitiveLineStrip ? 1 : 0;
    // The tail is copied before ImmediateEnd clears the list. At least keep vertices must be
    // present, which is why the flush runs only on a long list.
    std::vector<ImmediateVertexMetal> tail(im.vertices.end() - ptrdiff_t(keep), im.vertices.end());
    const bool colorSet = im.colorSet;
    const GfxPrimitiveType type = im.type;
    ImmediateEnd();
    ImmediateBegin(type);
    // ImmediateBegin cleared this flag, but the primitive run is still the same one.
    im.colorSet = colorSet;
    im.vertices = std::move(tail);
}

void GfxDeviceMetal::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeMetal& im = *m_Immediate;
    const size_t count = im.vertices.size();
    // Cuts fall between whole primitives: multiples of 3 for triangles, of 4 for the rest, which
    // suits lines and quads. For triangle strips the even count also preserves winding: after a
    // chunk of 8, the next starts at vertex 6, so its first triangle has the same orientation as
    // triangle 0.
    if (count > ImmediateModeMetal::kFlushAbove &&
        (im.type == kPrimitiveTriangles ? count % 3 == 0 : count % 4 == 0))
        ImmediateFlush();
    im.current.position[0] = x;
    im.current.position[1] = y;
    im.current.position[2] = z;
    im.vertices.push_back(im.current);
}

void GfxDeviceMetal::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->current.normal[0] = x;
    m_Immediate->current.normal[1] = y;
    m_Immediate->current.normal[2] = z;
}

void GfxDeviceMetal::ImmediateColor(float r, float g, float b, float a)
{
    ColorRGBA32 color;
    color.Set(ColorRGBAf(r, g, b, a));
    m_Immediate->current.color[0] = color.r;
    m_Immediate->current.color[1] = color.g;
    m_Immediate->current.color[2] = color.b;
    m_Immediate->current.color[3] = color.a;
    m_Immediate->colorSet = true;
}

void GfxDeviceMetal::ImmediateTexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < ImmediateModeMetal::kTexCoordUnits; ++unit)
    {
        float* uv = m_Immediate->current.texCoords[unit];
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void GfxDeviceMetal::ImmediateTexCoord(int unit, float x, float y, float z)
{
    // A bad unit is reported and the current vertex is left unchanged.
    if (unit < 0 || unit >= ImmediateModeMetal::kTexCoordUnits)
    {
        ErrorString(Format("Invalid unit for GL texcoord (got %i but only 0..%i valid)", unit,
                           ImmediateModeMetal::kTexCoordUnits - 1));
        return;
    }
    float* uv = m_Immediate->current.texCoords[unit];
    uv[0] = x;
    uv[1] = y;
    uv[2] = z;
}

void GfxDeviceMetal::ImmediateEnd()
{
    ImmediateModeMetal& im = *m_Immediate;
    if (im.vertices.empty())
        return;
    int texCoordCount = 0;
    ChannelAssigns channels;
    // Without a vertex program only the position channel is bound and the active texture units set
    // the coordinate count. With one, the channels already stored in m_Draw are used and the count
    // stays 0.
    if (m_Draw.shaderPrograms[kShaderVertex] == nullptr)
    {
        texCoordCount = m_ActiveTextureUnits;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        m_Draw.immediateChannels = channels;
    }
    else
        channels = m_Draw.immediateChannels;
    static_cast<DynamicMetalVBO&>(GetDynamicVBO())
        .DrawImmediateChunk(im.type, texCoordCount, channels, uint32_t(im.vertices.size()), im.vertices.data());
    // Emptying the list makes a second End without new vertices do nothing.
    im.vertices.clear();
}

void GfxDeviceMetal::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                         const float* matrix)
{
    if (unit < 0 || unit >= kFFUnits)
        return;
    TextureUnitFFStateMetal& u = m_TextureUnits[unit];
    u.SetTexGen(int(texGen));
    // A null matrix is treated as identity. The diagonal of the 16 floats sits at 0, 5, 10 and 15,
    // the multiples of 5.
    if (identity || matrix == nullptr)
        for (int i = 0; i < 16; ++i)
            u.matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    else
        std::memcpy(u.matrix, matrix, sizeof(u.matrix));
    u.identity = identity;
    const float* m = u.matrix;
    // Elements 3, 7, 11 and 15 are the bottom row of a column-major matrix. Anything but 0, 0, 0,
    // 1 there makes the last coordinate vary or scale, so a 2D lookup needs a divide; a plain
    // scale and offset leaves this false.
    u.projected = dim == kTexDim2D && !identity && (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
}
