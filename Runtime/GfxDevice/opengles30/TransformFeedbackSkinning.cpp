/*
 * Skins meshes in a vertex shader and captures the results into a vertex buffer through transform
 * feedback, with rasterization off. UpdateSourceData fills a buffer with vertex channels and bone
 * influences, then UpdateSourceBones picks a transport for the matrices, uploads them and prepares
 * the program and vertex array. SkinMesh only queues the object, and Flush later draws the whole
 * queue. Programs are shared through a map keyed by all the inputs of the shader text. The queue,
 * the programs and the staging memory belong to all objects together, and the GL calls need the
 * device's context to be current.
 */
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinning.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <map>

namespace
{
// Process-wide, main thread only.
std::map<uint64_t, TFShader> s_Shaders;
// One fragment shader serves all the programs. BuildShader compiles it on first use, and the
// clean-up sets it back to 0 so that it can be compiled again.
GLuint s_FragmentShader = 0;
// The key has the program in its high 32 bits and the object's transform feedback name in the low
// ones. The ordered map thus runs objects of one program back to back, and an object queued twice
// under the same key is skinned once.
std::map<uint64_t, TransformFeedbackSkinningInfo*> s_PendingSkins;
size_t s_PendingCount = 0;
// Staging memory of the buffer and texture transports.
std::vector<float> s_UniformBufferStaging;
std::vector<float> s_TextureStaging;

// The vector grows but never shrinks, and old contents stay in it. It is shared by all objects of
// a transport, so the data must be uploaded before another object maps its bones.
float* Staging(std::vector<float>& staging, unsigned long floatCount)
{
    if (staging.size() < floatCount)
        staging.resize(floatCount);
    return staging.data();
}

const GraphicsCapsGLES& CapsGLES()
{
    return gGraphicsCaps.gles;
}

// The texture shadow of unit 0 no longer says what GL has bound there.
void ForgetTextureUnit0()
{
    if (g_DeviceStateGLES != nullptr)
        gles::Invalidate(g_DeviceStateGLES->textures[0]);
}

// The caller owns the returned shader. On failure the log is printed, the shader is deleted and 0
// is returned; errorFormat must contain exactly one %s for the log.
GLuint CompileShader(GLenum type, const std::string& text, const char* errorFormat)
{
    GLuint shader = 0;
    GLES_CHK(shader = glCreateShader(type));
    const char* source = text.c_str();
    GLES_CHK(glShaderSource(shader, 1, &source, nullptr));
    GLES_CHK(glCompileShader(shader));
    GLint compiled = 0;
    GLES_CHK(glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled));
    if (compiled)
        return shader;
    // Zero-filled, so the text is a valid empty string even if GL writes no log.
    char log[513] = {};
    GLES_CHK(glGetShaderInfoLog(shader, sizeof(log), nullptr, log));
    printf_console(errorFormat, log);
    GLES_CHK(glDeleteShader(shader));
    return 0;
}

// Its output is never seen, as drawing happens with rasterization discarded. It exists because
// OpenGL ES 3.0 does not link a program without a fragment shader.
const char kFragmentShader[] = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\n"
                               "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

// Builds the shared shader of a key; false (nothing kept) when a compile or the link fails.
bool BuildShader(TFShader& shader, uint32_t channelMap, int bonesPerVertex, int methodKind, int boneCount)
{
    if (s_FragmentShader == 0)
    {
        s_FragmentShader = CompileShader(GL_FRAGMENT_SHADER, kFragmentShader,
                                         "ERROR: Unable to compile Transform Feedback fragment shader!\n Error log:\n%s");
        if (s_FragmentShader == 0)
            return false;
    }
    const std::string text = BuildTransformFeedbackVertexShader(channelMap, bonesPerVertex, methodKind, boneCount);
    GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, text,
                                        "ERROR: Unable to compile Transform Feedback vertex shader!\n Error log:\n%s");
    if (vertexShader == 0)
        return false;

    GLuint program = 0;
    GLES_CHK(program = glCreateProgram());
    GLES_CHK(glAttachShader(program, vertexShader));
    GLES_CHK(glAttachShader(program, s_FragmentShader));
    const char* outputs[3];
    GLsizei outputCount = 0;
    if (channelMap & kGPUSkinChannelPosition)
        outputs[outputCount++] = "out_pos";
    if (channelMap & kGPUSkinChannelNormal)
        outputs[outputCount++] = "out_normal";
    if (channelMap & kGPUSkinChannelTangent)
        outputs[outputCount++] = "out_tangent";
    // The captured outputs take effect at link time, so they must be named before glLinkProgram.
    // Interleaving writes one record per vertex in the order listed: position, normal and tangent
    // make 12 + 12 + 16 = 40 bytes.
    GLES_CHK(glTransformFeedbackVaryings(program, outputCount, outputs, GL_INTERLEAVED_ATTRIBS));
    GLES_CHK(glLinkProgram(program));
    GLint linked = 0;
    GLES_CHK(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    if (!linked)
    {
        char log[513] = {};
        GLES_CHK(glGetProgramInfoLog(program, sizeof(log), nullptr, log));
        printf_console("ERROR: Unable to link Transform Feedback shader! Error: \n%s", log);
        // Only the program and its own vertex shader go; the fragment shader is shared and stays
        // for the next build.
        GLES_CHK(glDeleteProgram(program));
        GLES_CHK(glDeleteShader(vertexShader));
        return false;
    }

    shader.program = program;
    shader.vertexShader = vertexShader;
    if (methodKind == kTFMethodUniformBuffer)
    {
        // For this transport bonesLocation holds a block index instead of a uniform location.
        // Binding point 0 is the one UniformBufferTFMethod::BindForRendering attaches its buffer
        // to.
        GLuint block = GL_INVALID_INDEX;
        GLES_CHK(block = glGetUniformBlockIndex(program, "MtxBlock"));
        shader.bonesLocation = int(block);
        if (block != GL_INVALID_INDEX)
            GLES_CHK(glUniformBlockBinding(program, block, 0));
    }
    else
    {
        GLES_CHK(shader.bonesLocation = glGetUniformLocation(program, "bones"));
        if (methodKind == kTFMethodTexture)
        {
            // glUniform1i writes to the program in use, so it has to be made current first. The
            // value, texture unit 0, stays with the program and need not be set again per draw.
            GLSLUseProgramGLES30(program);
            GLES_CHK(glUniform1i(shader.bonesLocation, 0));
        }
    }
    // An input that the text does not declare, or that the compiler removed, gives -1. The vertex
    // array set-up skips such attributes.
    GLES_CHK(shader.vertexLocation = glGetAttribLocation(program, "in_vertex"));
    GLES_CHK(shader.normalLocation = glGetAttribLocation(program, "in_normal"));
    GLES_CHK(shader.tangentLocation = glGetAttribLocation(program, "in_tangent"));
    GLES_CHK(shader.boneIndicesLocation = glGetAttribLocation(program, "in_boneIndices"));
    GLES_CHK(shader.boneWeightsLocation = glGetAttribLocation(program, "in_boneWeights"));
    // Clears the error flags, so that an error raised during the build does not surface at a later
    // glGetError.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    return true;
}

// Needs the source buffer bound to GL_ARRAY_BUFFER: GL then reads the pointer argument as a byte
// offset into that buffer.
void FloatAttribute(int location, int components, GLsizei stride, size_t offset)
{
    if (location < 0)
        return;
    GLES_CHK(glVertexAttribPointer(GLuint(location), components, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const void*>(offset)));
    GLES_CHK(glEnableVertexAttribArray(GLuint(location)));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Transports

float* UniformTFMethod::MapBoneBuffer(unsigned long floatCount)
{
    // The size has to match exactly, because BindForRendering derives its vector count from it.
    // The floats are kept per object since they reach GL only at Flush, after other objects may
    // have mapped theirs.
    if (m_Floats.size() != floatCount)
        m_Floats.resize(floatCount);
    return m_Floats.data();
}

void UniformTFMethod::BindForRendering(unsigned location)
{
    // Writes to the program in use, so Skin selects the program first. 24 bones are 288 floats,
    // sent as 72 vectors.
    GLES_CHK(glUniform4fv(GLint(location), GLsizei(m_Floats.size() / 4), m_Floats.data()));
}

bool UniformTFMethod::IsBoneCountSupported(int count) const
{
    // A bone takes three vec4 uniforms, and ten are held back for other uses. With 1024 components
    // that is (256 - 10) / 3 = 82, so a rounded count of 80 passes and 88 does not.
    return count < (CapsGLES().maxVertexUniformComponents / 4 - 10) / 3;
}

UniformBufferTFMethod::~UniformBufferTFMethod()
{
    if (m_Buffer != nullptr)
        m_Buffer->Release();
}

float* UniformBufferTFMethod::MapBoneBuffer(unsigned long floatCount)
{
    // A buffer is still held here if the last upload was never drawn. It is released first, or its
    // reference would be lost.
    if (m_Buffer != nullptr)
        m_Buffer->Release();
    m_Size = size_t(floatCount) * sizeof(float);
    m_Buffer = GetBufferManagerGLES30().AcquireBuffer(m_Size, DataBufferGLES30::kBufferDynamicUniform);
    m_Mapped = false;
    if (CapsGLES().mapDynamicVertexStreams)
    {
        // If mapping is switched off or fails, the caller fills staging memory instead. m_Mapped
        // tells UnmapBoneBuffer which of the two happened.
        if (void* mapped = m_Buffer->Map(0, m_Size, GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_WRITE_BIT))
        {
            m_Mapped = true;
            return static_cast<float*>(mapped);
        }
    }
    return Staging(s_UniformBufferStaging, floatCount);
}

void UniformBufferTFMethod::UnmapBoneBuffer()
{
    if (m_Buffer == nullptr)
        return;
    if (m_Mapped)
        m_Buffer->Unmap();
    else
        m_Buffer->Upload(0, m_Size, s_UniformBufferStaging.data());
    m_Mapped = false;
    m_Buffer->RecordUpdate();
}

void UniformBufferTFMethod::BindForRendering(unsigned)
{
    if (m_Buffer != nullptr)
    {
        GLES_CHK(glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_Buffer->GetBuffer()));
        // The bind above goes straight to GL, so what the device remembers about uniform buffer
        // bindings no longer holds.
        ForgetUniformBufferBindingsGLES30();
    }
}

void UniformBufferTFMethod::DoneRendering()
{
    if (m_Buffer == nullptr)
        return;
    // The use is recorded while the buffer is still held. Clearing the pointer afterwards keeps
    // the destructor and the next MapBoneBuffer from releasing it twice.
    m_Buffer->RecordRender();
    m_Buffer->Release();
    m_Buffer = nullptr;
}

bool UniformBufferTFMethod::IsBoneCountSupported(int count) const
{
    // 48 bytes are the three vec4 rows of one bone. A 16384-byte block holds 341 bones, so 336 is
    // the largest multiple of 8 that fits.
    return CapsGLES().allowUniformBufferBones && CapsGLES().maxUniformBlockSize / 48 >= count;
}

TextureTFMethod::TextureTFMethod() : TFMethod(kTFMethodTexture)
{
    // Three textures are used in turn, see DoneRendering.
    GLES_CHK(glGenTextures(3, m_Textures));
}

TextureTFMethod::~TextureTFMethod()
{
    GLES_CHK(glDeleteTextures(3, m_Textures));
    // Deleting a bound texture makes GL bind 0 in its place, so the shadow could name a texture
    // that is gone.
    ForgetTextureUnit0();
}

float* TextureTFMethod::MapBoneBuffer(unsigned long floatCount)
{
    // Twelve floats make one bone, stored as one texture row of three RGBA texels.
    m_BoneCount = int(floatCount / 12);
    return Staging(s_TextureStaging, floatCount);
}

void TextureTFMethod::UnmapBoneBuffer()
{
    ActivateTextureUnitGLES3(0);
    ForgetTextureUnit0();
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]));
    if (m_AllocatedBoneCount[m_Current] < m_BoneCount)
    {
        // 32-bit float textures cannot be filtered in plain OpenGL ES 3.0, and blending
        // neighbouring rows would mix the matrices of different bones. Nearest filtering and a
        // single level also make the texture complete without mips.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0));
        GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 3, m_BoneCount, 0, GL_RGBA, GL_FLOAT, s_TextureStaging.data()));
        m_AllocatedBoneCount[m_Current] = m_BoneCount;
    }
    else
        GLES_CHK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_BoneCount, GL_RGBA, GL_FLOAT, s_TextureStaging.data()));
}

// Other objects may have uploaded or drawn since this one's upload, so the texture is bound again.
// m_Current still names the one just written, as it moves on only in DoneRendering.
void TextureTFMethod::BindForRendering(unsigned)
{
    ActivateTextureUnitGLES3(0);
    ForgetTextureUnit0();
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, m_Textures[m_Current]));
}

void TextureTFMethod::DoneRendering()
{
    // Relies on unit 0 still being active from BindForRendering.
    GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    // The next frame writes another texture than the one the GPU may still read.
    m_Current = (m_Current + 1) % 3;
}

bool TextureTFMethod::IsBoneCountSupported(int count) const
{
    // Each bone is one row, so the texture's height is the limit.
    return gGraphicsCaps.maxTextureSize >= count;
}

// ---------------------------------------------------------------------------------------------
// Shader text

std::string BuildTransformFeedbackVertexShader(uint32_t channelMap, int bonesPerVertex, int methodKind, int boneCount)
{
    const bool normals = (channelMap & kGPUSkinChannelNormal) != 0;
    const bool tangents = (channelMap & kGPUSkinChannelTangent) != 0;
    // The bone count is compiled in as a constant, which is why it is part of the shader key.
    std::string s = "#version 300 es\n\nconst int max_bone_count = " + std::to_string(boneCount) +
                    ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
                    "const highp float half_texel = 0.5 * max_bone_count_inv; \nin vec3 in_vertex;\n";
    if (normals)
        s += "in vec3 in_normal;\n";
    if (tangents)
        s += "in vec4 in_tangent;\n";
    // The index type must be an integer one to match glVertexAttribIPointer. A vertex with a
    // single bone has no weights input, as its weight is implicitly 1.
    if (bonesPerVertex == 2)
        s += "in ivec2 in_boneIndices;\nin vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "in ivec4 in_boneIndices;\nin vec4  in_boneWeights;\n";
    else if (bonesPerVertex == 1)
        s += "in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (normals)
        s += "out vec3 out_normal;\n";
    if (tangents)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    // Each branch leaves the GET_MATRIX macro open after the third row. In the texture branch the
    // coordinates hit texel centres: 1/6, 1/2 and 5/6 across, and for bone 2 of 8 a height of 2/8
    // + 0.5/8 = 0.3125, the middle of row 2.
    if (methodKind == kTFMethodUniformBuffer)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n"
             "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
             "Matrices.bones[int(idx)*3 + 2]";
    else if (methodKind == kTFMethodTexture)
        // highp: a vertex shader's samplers default to lowp, which may return the matrices at
        // half precision.
        s += "uniform highp sampler2D bones;\n"
             "#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n"
             "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    // Closes the macro with the fourth vector, which the upload leaves out because it is the same
    // for all bones.
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 1)
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    else if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first influence is always applied; the others only with a positive weight, which
        // saves fetching matrices that would add nothing.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n"
             "\tif(in_boneWeights[1] > 0.0)\n"
             "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.y) * in_boneWeights[1] ;\n ";
        if (bonesPerVertex == 4)
            s += "\tif(in_boneWeights[2] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.z) * in_boneWeights[2] ;\n "
                 "\tif(in_boneWeights[3] > 0.0)\n"
                 "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.w) * in_boneWeights[3] ;\n ";
    }
    // The vector stands on the left because the uploaded matrix rows became the columns of the
    // mat4. Each output component is then the dot product of the position with one original row.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the bone's translation out of directions.
    if (normals)
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's w is passed on untouched, since only xyz is a direction.
    if (tangents)
        s += "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

// ---------------------------------------------------------------------------------------------
// The skinning object

TransformFeedbackSkinningInfo::~TransformFeedbackSkinningInfo()
{
    // A queued object leaves the queue rather than be skinned after it is gone.
    for (auto it = s_PendingSkins.begin(); it != s_PendingSkins.end();)
        it = it->second == this ? s_PendingSkins.erase(it) : ++it;
    // These deletions, and those a transport makes in its destructor, need the GL context to be
    // current.
    if (m_SourceBuffer != 0)
        GLES_CHK(glDeleteBuffers(1, &m_SourceBuffer));
    if (m_VertexArray != 0)
        GLES_CHK(glDeleteVertexArrays(1, &m_VertexArray));
    if (m_TransformFeedback != 0)
        GLES_CHK(glDeleteTransformFeedbacks(1, &m_TransformFeedback));
    delete m_Method;
}

int TransformFeedbackSkinningInfo::GetVertexSizeWords() const
{
    // Influence size in 4-byte words: one bone is a lone index, two are 2 weights + 2 indices,
    // four are 4 + 4. A 24-byte stride with four bones gives 6 + 8 = 14 words per vertex.
    const int influenceWords = m_BonesPerVertex == 1 ? 1 : m_BonesPerVertex == 2 ? 4 : 8;
    return m_Stride / 4 + influenceWords;
}

uint64_t TransformFeedbackSkinningInfo::GetShaderKey() const
{
    const uint64_t kind = m_Method != nullptr ? uint64_t(m_Method->GetKind()) : 0;
    // The fields sit side by side: channels in bits 0 to 15, bones per vertex in 16 to 18, kind in
    // 19 to 24, and the bone count from 25 up. Channels 3, four bones, kind 1 and 24 matrices give
    // 806092803. An argument newly added to the shader text needs a place here too, or objects
    // would share a wrong program.
    return uint64_t(m_ChannelMap) + (uint64_t(m_BonesPerVertex) << 16) + (kind << 19) + (uint64_t(m_BoneCount) << 25);
}

size_t TransformFeedbackSkinningInfo::GetShaderCount()
{
    return s_Shaders.size();
}

size_t TransformFeedbackSkinningInfo::GetPendingCount()
{
    return s_PendingCount;
}

// Returns true when the buffer is new or was enlarged, meaning its contents are undefined and must
// be uploaded whatever the caller's dirty flag says.
bool TransformFeedbackSkinningInfo::EnsureBuffer()
{
    bool changed = false;
    if (m_SourceBuffer == 0)
    {
        GLES_CHK(glGenBuffers(1, &m_SourceBuffer));
        changed = true;
    }
    const int size = GetVertexSizeWords() * int(m_VertexCount) * 4;
    if (m_SourceBufferCapacity < size)
    {
        // The uniform target merely serves as a place to bind; it leaves the vertex array and the
        // array buffer binding alone.
        GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer));
        GLES_CHK(glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_STATIC_DRAW));
        m_SourceBufferCapacity = size;
        GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, 0));
        changed = true;
    }
    return changed;
}

void TransformFeedbackSkinningInfo::UpdateSourceData(const void* vertices, const BoneInfluence* influences, bool dirty)
{
    // EnsureBuffer must stay the first operand. Were dirty tested first, short-circuiting would
    // skip the allocation for dirty data and the upload would find no storage.
    if (!EnsureBuffer() && !dirty)
        return;
    const int vertexWords = GetVertexSizeWords();
    const int channelBytes = m_Stride / 4 * 4;
    const int influenceBytes = (vertexWords - m_Stride / 4) * 4;
    std::vector<uint32_t> records(size_t(vertexWords) * m_VertexCount);
    const uint8_t* source = static_cast<const uint8_t*>(vertices);
    const uint8_t* influence = reinterpret_cast<const uint8_t*>(influences);
    uint8_t* out = reinterpret_cast<uint8_t*>(records.data());
    // Interleaves the two inputs into the layout PrepareVAOAndShader describes to GL. With a
    // 24-byte stride and four bones, each record is 24 bytes of channels and then 32 of
    // influences, so vertex 1 starts at byte 56.
    for (uint32_t v = 0; v < m_VertexCount; ++v)
    {
        std::memcpy(out, source + size_t(v) * m_Stride, size_t(channelBytes));
        std::memcpy(out + channelBytes, influence + size_t(v) * influenceBytes, size_t(influenceBytes));
        out += size_t(vertexWords) * 4;
    }
    const GLsizeiptr bytes = GLsizeiptr(records.size() * 4);
    GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, m_SourceBuffer));
    if (CapsGLES().avoidPartialBufferUpdates)
        GLES_CHK(glBufferData(GL_UNIFORM_BUFFER, bytes, records.data(), GL_STATIC_DRAW));
    else
        GLES_CHK(glBufferSubData(GL_UNIFORM_BUFFER, 0, bytes, records.data()));
    GLES_CHK(glBindBuffer(GL_UNIFORM_BUFFER, 0));
}

void TransformFeedbackSkinningInfo::UpdateSourceBones(int boneCount, const Matrix4x4f* matrices)
{
    // Rounds up to a multiple of 8, so 17 to 24 bones all give 24. Meshes with similar counts then
    // share a program, and small changes do not force a rebuild.
    const int rounded = (boneCount + 7) & ~7;
    // The bone count is compiled into the shader, so a new count needs another program. Dropping
    // the vertex array is what makes PrepareVAOAndShader look one up. The transport is replaced
    // only when it cannot hold the new count.
    if (rounded != m_BoneCount && m_Method != nullptr)
    {
        if (!m_Method->IsBoneCountSupported(rounded))
        {
            delete m_Method;
            m_Method = nullptr;
        }
        // Rebuilt for the new shader.
        if (m_VertexArray != 0)
            GLES_CHK(glDeleteVertexArrays(1, &m_VertexArray));
        m_VertexArray = 0;
    }
    m_BoneCount = rounded;
    if (m_Method == nullptr)
    {
        // Local instances serve to ask for the limits. The texture transport comes last, as the
        // fallback, and is not probed because its constructor already creates GL textures.
        UniformTFMethod uniforms;
        UniformBufferTFMethod uniformBuffer;
        if (uniforms.IsBoneCountSupported(rounded))
            m_Method = new UniformTFMethod();
        else if (uniformBuffer.IsBoneCountSupported(rounded))
            m_Method = new UniformBufferTFMethod();
        else
            m_Method = new TextureTFMethod();
    }
    // The matrices go up on each call, while the program and vertex array are prepared only if
    // missing.
    DoBoneMatrixUpload(boneCount, matrices);
    PrepareVAOAndShader();
}

void TransformFeedbackSkinningInfo::DoBoneMatrixUpload(int boneCount, const Matrix4x4f* matrices)
{
    // Room is made for the rounded count, 12 floats per bone: the top three matrix rows. The
    // fourth is supplied by the shader.
    float* out = m_Method->MapBoneBuffer((unsigned long)(m_BoneCount) * 12);
    if (out == nullptr)
        return;
    // With 17 bones rounded to 24, the last 7 matrices are not written, so vertex indices must
    // stay below the caller's bone count.
    const int written = boneCount < m_BoneCount ? boneCount : m_BoneCount;
    for (int b = 0; b < written; ++b)
    {
        const Matrix4x4f& m = matrices[b];
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                *out++ = m.Get(row, column);
    }
    m_Method->UnmapBoneBuffer();
}

void TransformFeedbackSkinningInfo::PrepareVAOAndShader()
{
    // An existing vertex array implies a matching m_Shader, as the two are set up together and a
    // new bone count clears the array.
    if (m_VertexArray != 0)
        return;
    m_Shader = nullptr;
    const uint64_t key = GetShaderKey();
    auto it = s_Shaders.find(key);
    if (it == s_Shaders.end())
    {
        TFShader shader;
        if (!BuildShader(shader, m_ChannelMap, int(m_BonesPerVertex), m_Method->GetKind(), m_BoneCount))
            return; // no shader, no vertex array: the object is skipped until a build succeeds
        it = s_Shaders.emplace(key, shader).first;
    }
    // Adding entries to a std::map does not move the existing ones, so this pointer stays good
    // while other shaders are built.
    m_Shader = &it->second;

    GLES_CHK(glGenVertexArrays(1, &m_VertexArray));
    GLES_CHK(glBindVertexArray(m_VertexArray));
    // The attribute calls below store the buffer's name in the vertex array, so UpdateSourceData
    // must have created the buffer by now. Giving that buffer new storage later does not disturb
    // this.
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, m_SourceBuffer));
    const GLsizei stride = GLsizei(GetVertexSizeWords() * 4);
    size_t offset = 0;
    FloatAttribute(m_Shader->vertexLocation, 3, stride, offset);
    offset += 12;
    if (m_ChannelMap & kGPUSkinChannelNormal)
    {
        FloatAttribute(m_Shader->normalLocation, 3, stride, offset);
        offset += 12;
    }
    if (m_ChannelMap & kGPUSkinChannelTangent)
    {
        FloatAttribute(m_Shader->tangentLocation, 4, stride, offset);
        offset += 16;
    }
    // Weights come before indices in the record, and a vertex with one bone has none, so its index
    // follows the channels directly.
    if (m_BonesPerVertex != 1)
    {
        FloatAttribute(m_Shader->boneWeightsLocation, int(m_BonesPerVertex), stride, offset);
        offset += size_t(m_BonesPerVertex) * 4;
    }
    if (m_Shader->boneIndicesLocation >= 0)
    {
        // The integer variant is needed: glVertexAttribPointer would convert the indices to
        // floats, which does not suit the shader's int inputs.
        GLES_CHK(glVertexAttribIPointer(GLuint(m_Shader->boneIndicesLocation), GLint(m_BonesPerVertex), GL_INT, stride,
                                        reinterpret_cast<const void*>(offset)));
        GLES_CHK(glEnableVertexAttribArray(GLuint(m_Shader->boneIndicesLocation)));
    }
    GLES_CHK(glBindVertexArray(0));
    GLES_CHK(glBindBuffer(GL_ARRAY_BUFFER, 0));
}

void TransformFeedbackSkinningInfo::SkinMesh(bool flush)
{
    // An object without a program, vertex array or destination is passed over without a message.
    if (m_Shader != nullptr && m_VertexArray != 0 && m_DestVBO != nullptr)
    {
        // Created once per object. Its unique name keeps objects that share a program apart in the
        // queue.
        if (m_TransformFeedback == 0)
            GLES_CHK(glGenTransformFeedbacks(1, &m_TransformFeedback));
        s_PendingSkins[(uint64_t(m_Shader->program) << 32) | m_TransformFeedback] = this;
        ++s_PendingCount;
    }
    // Flushes even if this object was not queued, since others may be waiting.
    if (flush)
        Flush();
}

void TransformFeedbackSkinningInfo::Flush()
{
    // Only the captured vertices matter, so no fragments are produced. The state is switched once
    // around the whole queue and must be off again before normal drawing.
    GLES_CHK(glEnable(GL_RASTERIZER_DISCARD));
    for (auto& pending : s_PendingSkins)
        pending.second->Skin();
    s_PendingSkins.clear();
    s_PendingCount = 0;
    GLES_CHK(glDisable(GL_RASTERIZER_DISCARD));
    // The transports bind to point 0 behind the device's back, so the binding is cleared and the
    // device's memory of it dropped.
    GLES_CHK(glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0));
    ForgetUniformBufferBindingsGLES30();
    GLES_CHK(glBindVertexArray(0));
    GLES_CHK(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0));
    GLES_CHK(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0));
}

void TransformFeedbackSkinningInfo::Skin()
{
    if (CapsGLES().emulatorWorkarounds)
        GLES_CHK(glFlush());
    // Must come before the target buffer is bound, because the indexed buffer binding is stored in
    // the transform feedback object that is bound at the time.
    GLES_CHK(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, m_TransformFeedback));
    const GLuint target = static_cast<GLES3VBO*>(m_DestVBO)->GetSkinningTargetVBO();
    GLES_CHK(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, target));
    GLSLUseProgramGLES30(m_Shader->program);
    // Comes after the program is selected, since the uniform transport writes to the program in
    // use.
    m_Method->BindForRendering(unsigned(m_Shader->bonesLocation));
    GLES_CHK(glBindVertexArray(m_VertexArray));
    // Points make each source vertex come out exactly once and in order, so record n of the target
    // belongs to vertex n.
    GLES_CHK(glBeginTransformFeedback(GL_POINTS));
    GLES_CHK(glDrawArrays(GL_POINTS, 0, GLsizei(m_VertexCount)));
    GLES_CHK(glEndTransformFeedback());
    GLES_CHK(glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0));
    // After the draw, so that the transport releases its buffer or moves on to the next texture
    // only once the matrices have been used.
    m_Method->DoneRendering();
    GLES_CHK(glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0));
}

void TransformFeedbackSkinningInfo::CleanupTransformFeedbackShaders()
{
    // The programs go first and their shaders after them, since GL keeps a deleted shader alive
    // while it is attached to a program.
    for (auto& entry : s_Shaders)
    {
        GLES_CHK(glDeleteProgram(entry.second.program));
        GLES_CHK(glDeleteShader(entry.second.vertexShader));
    }
    s_Shaders.clear();
    if (s_FragmentShader != 0)
        GLES_CHK(glDeleteShader(s_FragmentShader));
    s_FragmentShader = 0;
}

// ---------------------------------------------------------------------------------------------
// The device's GPU skinning slots

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    // Callers must handle null, which says that this device cannot skin on the GPU.
    if (!gGraphicsCaps.gles.hasTransformFeedbackSkinning)
        return nullptr;
    GPUSkinningInfo* info = new TransformFeedbackSkinningInfo();
    // Starts with four bones per vertex, the widest influence layout, until the caller sets
    // another number.
    info->SetBonesPerVertex(4);
    return info;
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    // The last call of a frame has to pass true; until then the objects are only queued and their
    // target buffers keep their old contents.
    info->SkinMesh(lastThisFrame);
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                           const BoneInfluence* influences, bool dirty)
{
    info->UpdateSourceData(vertices, influences, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    // Comes after UpdateSkinSourceData for a new object, as the vertex array built here refers to
    // the source buffer.
    info->UpdateSourceBones(boneCount, poses);
}
