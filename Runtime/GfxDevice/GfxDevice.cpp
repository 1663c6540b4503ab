/*
 * Keeps the process-wide pointers to the current and the real graphics device and supplies the
 * base behaviour that back ends inherit. The constructor runs OnCreate, which resets statistics
 * and sets up the parameter tables, the vertex buffer registry and the texture id map; the
 * destructor tears down through OnDelete. In between, calls change values held in the object, such
 * as the built-in shader parameters, or are passed on to virtual operations of the back end, as in
 * ImmediateShape. Reloads and plug-in markers go through registered function pointers and are
 * skipped while none is set.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cstring>
#include <thread>

#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/LogAssert.h"

// CreateTextureID adds one to the value it fetched, so the first texture id handed out is 11.
std::atomic<uint32_t> GfxDevice::ms_TextureIDGenerator(10);
// Counts up in the same way from 0, so the first compute buffer id is 1.
std::atomic<uint32_t> GfxDevice::ms_ComputeBufferIDGenerator(0);

namespace
{
GfxDevice* g_GfxDevice = nullptr;
GfxDevice* g_RealGfxDevice = nullptr;
std::thread::id g_RealGfxDeviceOwner;
GfxThreadingMode g_GfxThreadingMode = kGfxThreadingModeDirect;
GfxReloadServices g_ReloadServices;
PluginsRenderMarkerFunction* g_PluginsRenderMarker = nullptr;

void ReportNoRecording()
{
    ErrorString("GfxDevice does not support recording");
}

// A member function seen as a plain function whose first argument is the object. Here such
// pointers are only compared, not called.
typedef void (*WorldMatrixAndTypeFunction)(GfxDevice*, const float*, TransformType);

// The function the device's table holds for SetWorldMatrixAndType: GCC's extraction of a bound
// member function pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
WorldMatrixAndTypeFunction WorldMatrixAndTypeOf(GfxDevice& device)
{
    return (WorldMatrixAndTypeFunction)(device.*(&GfxDevice::SetWorldMatrixAndType));
}
#pragma GCC diagnostic pop
#elif defined(__clang__) && defined(__x86_64__)
// clang has no such extraction; its pointers to members follow the C++ ABI of x86-64 Linux: for a
// virtual function, one plus the byte offset of its slot in the table, then the adjustment to the
// object part whose table pointer holds it.
WorldMatrixAndTypeFunction WorldMatrixAndTypeOf(GfxDevice& device)
{
    const auto member = &GfxDevice::SetWorldMatrixAndType;
    struct
    {
        uintptr_t slotPlusOne;
        ptrdiff_t adjustment;
    } parts;
    static_assert(sizeof(member) == sizeof(parts));
    std::memcpy(&parts, &member, sizeof(parts));
    // An even first word is the address of a non-virtual function, so there is no table slot to
    // read. The null result makes KeepsBaseWorldMatrixAndType answer false.
    if ((parts.slotPlusOne & 1) == 0)
        return nullptr;
    const char* table;
    // The table pointer is read from the object itself, so the result depends on the object's
    // dynamic type at this moment, which during the base constructor is still GfxDevice.
    std::memcpy(&table, reinterpret_cast<const char*>(&device) + parts.adjustment, sizeof(table));
    WorldMatrixAndTypeFunction function;
    // A slot at byte offset 16 is stored as 17, so taking off one gives the offset to add to the
    // table's address.
    std::memcpy(&function, table + (parts.slotPlusOne - 1), sizeof(function));
    return function;
}
#else
WorldMatrixAndTypeFunction WorldMatrixAndTypeOf(GfxDevice&)
{
    // With no known way to read the table, every device is reported as replacing the function, and
    // callers keep to the virtual call.
    return nullptr;
}
#endif

// The base's function, taken from the first device while the base constructor runs (its table is
// then the base's); every device's constructor asks first, so later callers get that one.
WorldMatrixAndTypeFunction BaseWorldMatrixAndType(GfxDevice& device)
{
    // The static is initialised once, by the first call. If that call came from a finished device,
    // a back end's override would be remembered as the base's function.
    static const WorldMatrixAndTypeFunction base = WorldMatrixAndTypeOf(device);
    return base;
}
} // namespace

GfxDevice::GfxDevice()
{
    // Must stay in this constructor: once a derived constructor starts, the object's table is no
    // longer the base's.
    BaseWorldMatrixAndType(*this);
    OnCreate();
}

bool GfxDevice::KeepsBaseWorldMatrixAndType()
{
    const WorldMatrixAndTypeFunction function = WorldMatrixAndTypeOf(*this);
    // The null test comes first because two failed look-ups would otherwise compare equal and pass
    // for a kept base function.
    return function != nullptr && function == BaseWorldMatrixAndType(*this);
}

GfxDevice::~GfxDevice()
{
    OnDelete();
}

void GfxDevice::OnCreate()
{
    m_Stats.ResetFrame();
    m_SavedStats.ResetFrame();
    m_InsideFrame = false;
    m_IsRecording = false;
    m_IsThreadable = false;
    m_ActiveRenderTexture = nullptr;
    m_InvertProjectionMatrix = false;
    m_FramebufferDepthFormat = 0;
    // Each stage points at the device's own empty table rather than null, so there is a table to
    // read before any program has supplied one.
    for (const BuiltinShaderParamIndices*& indices : m_BuiltinParamIndices)
        indices = &m_NullParamIndices;
    // Back ends run this again after their own set-up: keep one registry, not two.
    if (!m_VBOList)
        m_VBOList = new List<VBO>();
    TextureIdMap::Initialize();
}

// The registry pointer is tested and cleared, so a second call does not free the list twice.
void GfxDevice::OnDelete()
{
    if (m_VBOList)
    {
        // The buffers outlive the registry; they are only unlinked.
        while (!m_VBOList->empty())
            m_VBOList->begin()->RemoveFromList();
        delete m_VBOList;
        m_VBOList = nullptr;
    }
    ReleaseStaticBatchIndices();
    TextureIdMap::Uninitialize();
}

void GfxDevice::OnCreateVBO(VBO* vbo)
{
    // Unlinking first means that registering a buffer again moves it to the end instead of listing
    // it twice.
    vbo->GetListNode().RemoveFromList();
    m_VBOList->push_back(vbo->GetListNode());
}

void GfxDevice::OnDeleteVBO(VBO* vbo)
{
    vbo->GetListNode().RemoveFromList();
}

void GfxDevice::RecreateAllVBOs()
{
    // The next node is read after Recreate returns, so Recreate must not unlink its own buffer.
    // The registry must exist here, unlike in GetVBOCount, which accepts a null one.
    for (ListNode<VBO>* node = m_VBOList->begin(); node != m_VBOList->end(); node = node->GetNext())
        node->GetData()->Recreate();
    // Taken from the current device, which need not be this object when the current and the real
    // device differ.
    GetGfxDevice().GetDynamicVBO().Recreate();
}

void GfxDevice::MarkAllVBOsLost()
{
    for (ListNode<VBO>* node = m_VBOList->begin(); node != m_VBOList->end(); node = node->GetNext())
        node->GetData()->MarkBuffersLost();
}

size_t GfxDevice::GetVBOCount() const
{
    return m_VBOList ? m_VBOList->size_slow() : 0;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The negations below undo themselves when repeated, so this test is what makes the call
    // repeatable. With element 5 at 1.5, a first true gives -1.5, a second true leaves it there,
    // and false brings back 1.5.
    if (m_InvertProjectionMatrix == invert)
        return;
    m_InvertProjectionMatrix = invert;
    m_BuiltinParamValues.GetWritableVectorParam(kShaderVecProjectionParams).x = invert ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatProj);
    projection.m_Data[5] = -projection.m_Data[5];
    projection.m_Data[13] = -projection.m_Data[13];
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, const Lumaform::FloatVal&,
                                    const Lumaform::PropertySheet*)
{
    ReportNoRecording();
}

void GfxDevice::RecordSetMaterial(const Lumaform::VectorVal&, const Lumaform::VectorVal&, const Lumaform::VectorVal&,
                                  const Lumaform::VectorVal&, const Lumaform::FloatVal&,
                                  const Lumaform::PropertySheet*)
{
    ReportNoRecording();
}

void GfxDevice::RecordSetColor(const Lumaform::VectorVal&, const Lumaform::PropertySheet*)
{
    ReportNoRecording();
}

void GfxDevice::RecordEnableFog(FogMode, const Lumaform::FloatVal&, const Lumaform::FloatVal&,
                                const Lumaform::FloatVal&, const Lumaform::VectorVal&, const Lumaform::PropertySheet*)
{
    ReportNoRecording();
}

// Type 5, for example, gives normalization mode 1 (5 & 3) and backface true (bit 2 set). Drawing
// loops repeat these two calls themselves on devices that keep this version, so a change here has
// to be made there as well.
void GfxDevice::SetWorldMatrixAndType(const float* matrix, TransformType type)
{
    SetWorldMatrix(matrix);
    SetNormalizationBackface(NormalizationOf(type), BackfaceOf(type));
}

// One call counts as one batch however many draws it merged: 10 merged draws add 1 to batches and
// 10 to batchedCalls.
void GfxDevice::AddBatchingStats(int tris, int verts, int calls)
{
    GfxDeviceStats::BatchStats& batch = m_Stats.GetBatchStats();
    batch.batches += 1;
    batch.batchedCalls += calls;
    batch.batchedTris += tris;
    batch.batchedVerts += verts;
}

void GfxDevice::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                 int mipLevel, CubemapFace face, uint32_t)
{
    SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face);
}

void GfxDevice::SetMaterialProperties(const MaterialPropertyBlock& block)
{
    // Both arrays are replaced, not merged, so properties of an earlier block do not carry over.
    // They are taken together because they describe one block.
    m_MaterialProperties = block.GetProperties();
    m_MaterialPropertyValues = block.GetBuffer();
}

void GfxDevice::InsertCustomMarker(int marker)
{
    if (g_PluginsRenderMarker)
        g_PluginsRenderMarker(marker);
}

void GfxDevice::CommonReloadResources(uint32_t flags)
{
    // Asks for an unload followed by a load, without forcing everything to be unloaded. The bits
    // are tested independently: flags 5 reloads textures and releases render textures but leaves
    // shaders alone.
    if ((flags & 4) && g_ReloadServices.reloadAllTextures)
        g_ReloadServices.reloadAllTextures(true, true, false);
    if ((flags & 2) && g_ReloadServices.reloadAllShaders)
        g_ReloadServices.reloadAllShaders();
    if ((flags & 1) && g_ReloadServices.releaseAllRenderTextures)
        g_ReloadServices.releaseAllRenderTextures();
}

const GfxReloadServices& GetGfxReloadServices()
{
    return g_ReloadServices;
}

// Replaces the whole set. A module that registers only its own service should start from a copy of
// GetGfxReloadServices, or it clears the pointers of the others.
void SetGfxReloadServices(const GfxReloadServices& services)
{
    g_ReloadServices = services;
}

void SetPluginsRenderMarker(PluginsRenderMarkerFunction* function)
{
    g_PluginsRenderMarker = function;
}

void ApplyTexEnvData(unsigned unit, unsigned samplerUnit, const TexEnvData& data)
{
    GfxDevice& device = GetRealGfxDevice();
    // One flags word packs the texture dimension, the texgen mode and the identity-matrix bit. The
    // dimension is used as masked, while the texgen field must also be shifted down.
    const TextureDimension dim = TextureDimension(data.flags & TexEnvData::kFlagDimMask);
    device.SetTexture(kShaderFragment, int(unit), int(samplerUnit), data.textureID, dim, data.mipBias);
    if (unit < 8)
    {
        const TexGenMode texGen = TexGenMode((data.flags & TexEnvData::kFlagTexGenMask) >> TexEnvData::kFlagTexGenShift);
        device.SetTextureTransform(int(unit), dim, texGen, (data.flags & TexEnvData::kFlagIdentityMatrix) != 0,
                                   data.matrix.m_Data);
    }
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // The leading :: selects the free function; without it the name would resolve to this member
    // and call itself.
    return ::CreateGpuProgram(source, output);
}

void GfxDevice::DestroyGpuProgram(const GpuProgram* program)
{
    delete program;
}

void GfxDevice::SetInverseScale(float invScale)
{
    m_BuiltinParamValues.SetInverseScale(invScale);
}

bool GfxDevice::IsRenderTargetConfigValid(unsigned width, unsigned height, int, int)
{
    // The limit is inclusive: with a maximum of 4096, 4096 by 4096 passes and 4097 by 1 does not.
    // The format arguments play no part in the base check.
    const unsigned maxSize = unsigned(gGraphicsCaps.maxRenderTextureSize);
    return width <= maxSize && height <= maxSize;
}

TextureID GfxDevice::CreateTextureID()
{
    // The atomic add gives concurrent callers different ids without a lock.
    return TextureID(ms_TextureIDGenerator.fetch_add(1, std::memory_order_seq_cst) + 1);
}

TextureID GfxDevice::CreateExternalTextureFromNative(intptr_t nativeTexture)
{
    TextureID texture = CreateTextureID();
    TextureIdMap::UpdateTexture(texture, nativeTexture);
    return texture;
}

void GfxDevice::UpdateExternalTextureFromNative(TextureID texture, intptr_t nativeTexture)
{
    // The engine id stays the same and only its native handle changes, so whoever holds the id
    // needs no update.
    TextureIdMap::UpdateTexture(texture, nativeTexture);
}

intptr_t GfxDevice::GetNativeTextureID(TextureID texture)
{
    return TextureIdMap::QueryNativeTexture(texture);
}

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return ms_ComputeBufferIDGenerator.fetch_add(1, std::memory_order_seq_cst) + 1;
}

// There is a single saved copy: a second save before RestoreDrawStats overwrites the first, so
// saves do not nest. Only the draw and client statistics are copied.
void GfxDevice::SaveDrawStats()
{
    m_SavedStats.CopyAllDrawStats(m_Stats);
    m_SavedStats.CopyClientStats(m_Stats);
}

void GfxDevice::RestoreDrawStats()
{
    m_Stats.CopyAllDrawStats(m_SavedStats);
    m_Stats.CopyClientStats(m_SavedStats);
}

// Forwards to the free function of the same name, which is given this device's built-in parameter
// values to fill in.
void GfxDevice::SetupVertexLightParams(int light, const GfxVertexLight& source)
{
    ::SetupVertexLightParams(m_BuiltinParamValues, light, source);
}

namespace
{
// Six faces of four corners, in the order -Z, +Z, -X, +X, -Y, +Y. Each face runs counter-clockwise
// seen from outside in right-handed axes; keep that when editing, or the face turns inside out.
const signed char kCubeCorners[24][3] = {
    {+1, -1, -1}, {-1, -1, -1}, {-1, +1, -1}, {+1, +1, -1},
    {-1, -1, +1}, {+1, -1, +1}, {+1, +1, +1}, {-1, +1, +1},
    {-1, +1, -1}, {-1, -1, -1}, {-1, -1, +1}, {-1, +1, +1},
    {+1, -1, -1}, {+1, +1, -1}, {+1, +1, +1}, {+1, -1, +1},
    {-1, -1, -1}, {+1, -1, -1}, {+1, -1, +1}, {-1, -1, +1},
    {+1, +1, -1}, {-1, +1, -1}, {-1, +1, +1}, {+1, +1, +1},
};

const float kDodecahedronVertices[20][3] = {
    {0.607f, 0.0f, 0.795f}, {0.188f, 0.577f, 0.795f}, {-0.491f, 0.357f, 0.795f}, {-0.491f, -0.357f, 0.795f},
    {0.188f, -0.577f, 0.795f}, {0.982f, 0.0f, 0.188f}, {0.795f, 0.577f, -0.188f}, {0.304f, 0.934f, 0.188f},
    {-0.304f, 0.934f, -0.188f}, {-0.795f, 0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f}, {-0.795f, -0.577f, 0.188f},
    {-0.304f, -0.934f, -0.188f}, {0.304f, -0.934f, 0.188f}, {0.795f, -0.577f, -0.188f}, {0.491f, 0.357f, -0.795f},
    {-0.188f, 0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f}, {-0.188f, -0.577f, -0.795f}, {0.491f, -0.357f, -0.795f},
};

// Indices into kDodecahedronVertices, five per pentagon in order around its rim. The triangle fan
// needs that order, and it winds the same way as the cube's faces.
const unsigned char kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4}, {0, 5, 6, 7, 1}, {1, 7, 8, 9, 2}, {2, 9, 10, 11, 3},
    {3, 11, 12, 13, 4}, {4, 13, 14, 5, 0}, {15, 16, 8, 7, 6}, {16, 17, 10, 9, 8},
    {17, 18, 12, 11, 10}, {18, 19, 14, 13, 12}, {19, 15, 6, 5, 14}, {15, 19, 18, 17, 16},
};

// Radius of the circumscribed sphere of a dodecahedron whose inscribed sphere has radius 1.
const float kDodecahedronCircumradius = 1.258408f;
} // namespace

void GfxDevice::ImmediateShape(float x, float y, float z, float size, ImmediateShapeType shape)
{
    switch (shape)
    {
    case kShapeCube:
        // size is half the edge: a cube at x = 5 with size 2 spans 3 to 7.
        ImmediateBegin(kPrimitiveQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const signed char* corner : kCubeCorners)
            ImmediateVertex(x + corner[0] * size, y + corner[1] * size, z + corner[2] * size);
        ImmediateEnd();
        break;
    case kShapeDodecahedron:
    {
        // Scaling to the circumscribed radius puts the flat faces, not the corners, at distance
        // size, so the shape encloses the sphere it stands for. The top face lies at 0.795 *
        // 1.258408, about 1 times size.
        const float r = size * kDodecahedronCircumradius;
        ImmediateBegin(kPrimitiveTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const unsigned char* face : kDodecahedronFaces)
        {
            // Splits a pentagon into three triangles that share its first corner: face {0, 1, 2,
            // 3, 4} gives 0-1-2, 0-2-3 and 0-3-4. The whole shape sends 12 * 3 * 3 = 108 vertices.
            for (int fan = 1; fan <= 3; ++fan)
            {
                for (unsigned char k : {face[0], face[fan], face[fan + 1]})
                {
                    const float* d = kDodecahedronVertices[k];
                    ImmediateVertex(x + r * d[0], y + r * d[1], z + r * d[2]);
                }
            }
        }
        ImmediateEnd();
        break;
    }
    // Nothing has been begun on this path, so there is no ImmediateEnd to match.
    default:
        ErrorString("Unknown ImmediateShape");
        break;
    }
}

void GfxThreadableDevice::SetShadersMainThread(Lumaform::SubProgram**, const Lumaform::PropertySheet*)
{
    ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}

// Dereferences without a test, so SetGfxDevice must have been given a device first; IsGfxDevice
// tells whether one is set.
GfxDevice& GetGfxDevice() { return *g_GfxDevice; }
GfxDevice& GetUncheckedGfxDevice() { return *g_GfxDevice; }
// Falls back to the current device when no separate real one is set, so callers work the same in
// both arrangements.
GfxDevice& GetRealGfxDevice() { return g_RealGfxDevice ? *g_RealGfxDevice : *g_GfxDevice; }
GfxDevice& GetUncheckedRealGfxDevice() { return GetRealGfxDevice(); }
bool IsGfxDevice() { return g_GfxDevice != nullptr; }
// Only stores the pointer; a device set earlier is not deleted.
void SetGfxDevice(GfxDevice* device) { g_GfxDevice = device; }

// Also records the calling thread as the owner, so call it on the thread that will own the device,
// or call SetRealGfxDeviceThreadOwnership there later. A device set earlier is not deleted.
void SetRealGfxDevice(GfxDevice* device)
{
    g_RealGfxDevice = device;
    SetRealGfxDeviceThreadOwnership();
}

void SetRealGfxDeviceThreadOwnership()
{
    g_RealGfxDeviceOwner = std::this_thread::get_id();
}

void DestroyRealGfxDevice()
{
    // A device installed only through SetGfxDevice is not deleted here.
    if (!g_RealGfxDevice)
        return;
    // Cleared before the delete, so IsGfxDevice already answers false while the destructor runs. A
    // current device that is a different object stays installed.
    if (g_GfxDevice == g_RealGfxDevice)
        g_GfxDevice = nullptr;
    delete g_RealGfxDevice;
    g_RealGfxDevice = nullptr;
}

void SetGfxThreadingMode(GfxThreadingMode mode) { g_GfxThreadingMode = mode; }
GfxThreadingMode GetGfxThreadingMode() { return g_GfxThreadingMode; }

// Changes the matrix in place, so apply it once to a fresh projection; a second pass would remap
// the depth again. With OpenGL coordinates the matrix is left as it is, even when invertY is set.
void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLTextureCoords, bool invertY)
{
    if (usesOpenGLTextureCoords)
        return;
    if (invertY)
    {
        // Negating the whole of row 1 flips the sign of clip-space y for any input point.
        for (int column = 0; column < 4; ++column)
            m.Get(1, column) = -m.Get(1, column);
    }
    // The new z is half of z plus w: with w = 1, a depth of -1 becomes 0 and 1 stays 1. Row 3 is
    // only read, so w is unchanged.
    for (int column = 0; column < 4; ++column)
        m.Get(2, column) = 0.5f * m.Get(2, column) + 0.5f * m.Get(3, column);
}
