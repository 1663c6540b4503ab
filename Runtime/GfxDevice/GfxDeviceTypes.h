#pragma once
// Plain value types shared by the graphics device, its back ends and their callers.

#include <cstdint>

enum FogMode
{
    kFogDisabled = 0,
    kFogLinear = 1,
    kFogExp = 2,
    kFogExp2 = 3,
    kFogModeCount = 4,
};

// The graphics device's id of a texture; 0 means none. Ids come from a counter and are never reused.
struct TextureID
{
    uint32_t m_ID = 0;

    TextureID() = default;
    explicit TextureID(uint32_t id) : m_ID(id) {}
    bool operator==(const TextureID& other) const { return m_ID == other.m_ID; }
    bool operator!=(const TextureID& other) const { return m_ID != other.m_ID; }
};

enum TextureDimension
{
    kTexDimNone = 0,
    kTexDim1D = 1,
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
    kTexDimAny = 5,
};

// The data kinds a mesh stores, as "Bind" statements name them.
enum ShaderChannel
{
    kShaderChannelNone = -1,
    kShaderChannelVertex = 0,
    kShaderChannelNormal = 1,
    kShaderChannelColor = 2,
    kShaderChannelTexCoord0 = 3,
    kShaderChannelTexCoord1 = 4,
    kShaderChannelTangent = 5,
    kShaderChannelCount = 6,
};

// The vertex inputs of a shader: 0 none, 1 position, 2 colour, 3 normal, 4 texture coordinate
// without a unit, 5 to 12 texture coordinates 0 to 7, 13 to 28 generic attributes 0 to 15.
enum VertexComponent
{
    kVertexCompNone = 0,
    kVertexCompVertex = 1,
    kVertexCompColor = 2,
    kVertexCompNormal = 3,
    kVertexCompTexCoord = 4,
    kVertexCompTexCoord0 = 5,
    kVertexCompTexCoord1 = 6,
    kVertexCompTexCoord2 = 7,
    kVertexCompTexCoord7 = 12,
    kVertexCompAttrib0 = 13,
    kVertexCompAttrib15 = 28,
    kVertexCompCount = 29,
};

// On int, so that a topology read from a mesh that is none of these is a value the code can test.
enum GfxPrimitiveType : int
{
    kPrimitiveTriangles = 0,
    kPrimitiveTriangleStripDeprecated = 1,
    kPrimitiveQuads = 2,
    kPrimitiveLines = 3,
    kPrimitiveLineStrip = 4,
    kPrimitivePoints = 5,
};

// The fog a device draws with. mode holds a FogMode, or -1 when no fog was set yet.
struct GfxFogParams
{
    int mode = kFogDisabled;
    float color[4] = {0, 0, 0, 0};
    float start = 0;
    float end = 0;
    float density = 0;
};

// How a texture unit makes its coordinates.
enum TexGenMode
{
    kTexGenDisabled = 0,
    kTexGenSphereMap = 1,
    kTexGenObject = 2,
    kTexGenEyeLinear = 3,
    kTexGenCubeReflect = 4,
    kTexGenCubeNormal = 5,
};

// Bits 0-1 of a TransformType.
enum NormalizationMode
{
    kNormalizationDisabled = 0,
    kNormalizationScale = 1, // rescale normals by the uniform scale
    kNormalizationFull = 2, // normalize normals
};

enum ColorMaterialMode
{
    kColorMatDisabled = 0,
    kColorMatEmission = 1,
    kColorMatAmbientAndDiffuse = 2,
};

enum CubemapFace
{
    kCubeFaceUnknown = -1,
    kCubeFacePX = 0,
    kCubeFaceNX,
    kCubeFacePY,
    kCubeFaceNY,
    kCubeFacePZ,
    kCubeFaceNZ,
};

// A typed handle of a device object; null when the object does not exist.
template<class Tag, class T>
struct ObjectHandle
{
    T object = nullptr;

    ObjectHandle() = default;
    explicit ObjectHandle(T o) : object(o) {}
    bool IsValid() const { return object != nullptr; }
    void Reset() { object = nullptr; }
    bool operator==(const ObjectHandle& other) const { return object == other.object; }
    bool operator!=(const ObjectHandle& other) const { return object != other.object; }
};

struct RenderSurfaceBase;
struct RenderSurface_Tag;
typedef ObjectHandle<RenderSurface_Tag, RenderSurfaceBase*> RenderSurfaceHandle;
struct ComputeProgram_Tag;
typedef ObjectHandle<ComputeProgram_Tag, void*> ComputeProgramHandle;
struct TextureCombiners_Tag;
typedef ObjectHandle<TextureCombiners_Tag, void*> TextureCombinersHandle;

// Tile size of a sparse texture, in texels.
struct SparseTextureInfo
{
    int tileWidth = 1;
    int tileHeight = 1;
};
