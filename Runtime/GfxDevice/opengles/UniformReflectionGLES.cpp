/*
 * Lists the active uniforms of a linked program and records each under the name the engine looks
 * it up by. FillParamsBaseGLES first records the uniform blocks, if built-ins use them, then takes
 * each uniform through renaming, location lookup, array detection and classification by GL type.
 * Vectors and matrices go to the AddSized functions, which split arrays into elements, and
 * samplers receive texture units. One name buffer serves all these steps and is rewritten on the
 * way, so their order matters.
 */
#include "Runtime/GfxDevice/opengles/UniformReflectionGLES.h"

#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GLSLUtilities.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
const int kMaxNameLength = 1024;
// WriteIndex produces at most two digits, and the room callers leave in the name buffer is sized
// for that.
const int kMaxArraySize = 99;

// The name is assembled at run time and therefore owned; builtinName only points to a string kept
// elsewhere.
struct RemapEntry
{
    std::string name;
    const char* builtinName;
};

// The fixed-function uniforms that stand for built-in vectors. (Names beginning with "gl_" are
// skipped before the table is asked, so the built-in matrices need no rows.)
std::vector<RemapEntry> BuildRemapTable()
{
    // Has to run before the name lookups below, which read what it sets up.
    InitializeBuiltinShaderParamNames();
    static const std::pair<const char*, int> kLightFields[] = {
        {"diffuse", kShaderVecLightColor0},
        {"position", kShaderVecLightPosition0},
        {"spotDirection", kShaderVecSpotDirection0},
        {"atten", kShaderVecLightAtten0},
    };
    const int kLightModelAmbient = 32;
    std::vector<RemapEntry> table;
    for (const auto& [field, first] : kLightFields)
    {
        // Adding the light number relies on the four lights of each field having consecutive
        // enumerators: position of light 2 is kShaderVecLightPosition0 + 2.
        for (int light = 0; light < 4; ++light)
            table.push_back({"_glesLightSource[" + std::to_string(light) + "]." + field,
                             GetBuiltinVectorParamName(first + light)});
    }
    table.push_back({"_glesLightModel.ambient", GetBuiltinVectorParamName(kLightModelAmbient)});
    return table;
}

bool StartsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

// Writes "[k]" (bracketed) or "k" at pos; k is below 100.
void WriteIndex(char* buffer, int pos, int k, bool bracketed)
{
    char* out = buffer + pos;
    if (bracketed)
        *out++ = '[';
    if (k >= 10)
        *out++ = char('0' + k / 10);
    *out++ = char('0' + k % 10);
    if (bracketed)
        *out++ = ']';
    *out = '\0';
}

// Calls add(location, name) for each element: GL is asked for "x[k]", the element is named "xk".
template<class Add>
void ForEachElement(unsigned program, int arraySize, char* nameBuffer, int indexPos, Add add)
{
    // For "colors" with indexPos 6, element 2 is looked up as "colors[2]" and then passed on as
    // "colors2". Both spellings share the buffer, so add must not keep the pointer: the next round
    // overwrites it.
    for (int k = 0; k < arraySize; ++k)
    {
        WriteIndex(nameBuffer, indexPos, k, true);
        int elementLocation = -1;
        GLES_CHK(elementLocation = glGetUniformLocation(program, nameBuffer));
        WriteIndex(nameBuffer, indexPos, k, false);
        add(elementLocation, nameBuffer);
    }
}

enum UniformKind
{
    kKindNone,
    kKindVector,
    kKindMatrix,
    kKindSampler,
};

struct UniformTypeInfo
{
    UniformKind kind = kKindNone;
    ShaderParamType type = kShaderParamFloat;
    int dim = 0; // vector components, matrix size, texture dimension
};

// Types not listed, such as GL_FLOAT_MAT2, come back as kKindNone and are left unrecorded. Shadow
// samplers share the dimension of their plain counterparts. For samplers the parameter type is
// only a filler that the caller does not read.
UniformTypeInfo ClassifyUniform(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT: return {kKindVector, kShaderParamFloat, 1};
    case GL_FLOAT_VEC2: return {kKindVector, kShaderParamFloat, 2};
    case GL_FLOAT_VEC3: return {kKindVector, kShaderParamFloat, 3};
    case GL_FLOAT_VEC4: return {kKindVector, kShaderParamFloat, 4};
    case GL_INT: return {kKindVector, kShaderParamInt, 1};
    case GL_INT_VEC2: return {kKindVector, kShaderParamInt, 2};
    case GL_INT_VEC3: return {kKindVector, kShaderParamInt, 3};
    case GL_INT_VEC4: return {kKindVector, kShaderParamInt, 4};
    case GL_BOOL: return {kKindVector, kShaderParamBool, 1};
    case GL_BOOL_VEC2: return {kKindVector, kShaderParamBool, 2};
    case GL_BOOL_VEC3: return {kKindVector, kShaderParamBool, 3};
    case GL_BOOL_VEC4: return {kKindVector, kShaderParamBool, 4};
    case GL_FLOAT_MAT3: return {kKindMatrix, kShaderParamFloat, 3};
    case GL_FLOAT_MAT4: return {kKindMatrix, kShaderParamFloat, 4};
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW: return {kKindSampler, kShaderParamFloat, kTexDim2D};
    case GL_SAMPLER_3D: return {kKindSampler, kShaderParamFloat, kTexDim3D};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW: return {kKindSampler, kShaderParamFloat, kTexDimCube};
    default: return {};
    }
}

void FillUniformBlocks(GLuint program, GpuProgramParameters& params)
{
    // Without these entry points the function returns before clearing, so the buffer list keeps
    // what it held.
    const ExtFuncGLES* ext = gExtFuncGLES;
    if (!ext || !ext->glGetActiveUniformBlockiv || !ext->glGetActiveUniformBlockName || !ext->glUniformBlockBinding)
        return;
    GLint blockCount = 0;
    GLES_CHK(glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blockCount));
    GpuProgramParameters::ConstantBufferList& buffers = params.GetConstantBuffers();
    buffers.clear();
    // A negative count would turn into a huge size_t, hence the clamp.
    buffers.reserve(size_t(std::max(blockCount, 0)));
    for (GLint i = 0; i < blockCount; ++i)
    {
        char name[kMaxNameLength] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLES_CHK(ext->glGetActiveUniformBlockName(program, GLuint(i), kMaxNameLength, &length, name));
        GLES_CHK(ext->glGetActiveUniformBlockiv(program, GLuint(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size));
        params.AddConstantBuffer(name, size);
        // Relies on AddConstantBuffer appending to the list, so that back() is the block just
        // added.
        buffers.back().m_BindIndex = i;
        // Block i is bound to binding point i, the same number stored as m_BindIndex. Whoever
        // binds the buffers can therefore use the recorded index directly.
        GLES_CHK(ext->glUniformBlockBinding(program, GLuint(i), GLuint(i)));
    }
}
} // namespace

const char* GetGLSLPropertyNameRemapGLES(const char* name)
{
    // Built on the first call and kept from then on. The match is exact, so a name that differs in
    // any character yields null.
    static const std::vector<RemapEntry> table = BuildRemapTable();
    for (const RemapEntry& entry : table)
    {
        if (entry.name == name)
            return entry.builtinName;
    }
    return nullptr;
}

void AddSizedVectorParamGLES(GpuProgramParameters& params, ShaderParamType type, unsigned program, int dim,
                             int location, int arraySize, int cbIndex, const char* name, char* nameBuffer,
                             int indexPos, PropertyNamesSet* names)
{
    // A plain uniform is recorded under the name passed in, which may be a remapped one. Array
    // elements take their names from the buffer instead, so a remapped name has no effect on them.
    if (arraySize <= 1)
    {
        params.AddVectorParam(location, type, dim, name, cbIndex, names);
        return;
    }
    ForEachElement(program, arraySize, nameBuffer, indexPos, [&](int elementLocation, const char* elementName) {
        params.AddVectorParam(elementLocation, type, dim, elementName, cbIndex, names);
    });
}

// Works like the vector version, with the component type fixed to float.
void AddSizedMatrixParamGLES(GpuProgramParameters& params, unsigned program, int rows, int cols, int location,
                             int arraySize, int cbIndex, const char* name, char* nameBuffer, int indexPos,
                             PropertyNamesSet* names)
{
    if (arraySize <= 1)
    {
        params.AddMatrixParam(location, kShaderParamFloat, name, rows, cols, cbIndex, names);
        return;
    }
    ForEachElement(program, arraySize, nameBuffer, indexPos, [&](int elementLocation, const char* elementName) {
        params.AddMatrixParam(elementLocation, kShaderParamFloat, elementName, rows, cols, cbIndex, names);
    });
}

void FillParamsBaseGLES(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names, bool assignSamplers)
{
    // Done before the uniforms, whose block index refers to a position in the list filled here.
    if (gGraphicsCaps.gles.useUniformBuffersForBuiltins)
        FillUniformBlocks(program, params);

    GLint uniformCount = 0;
    GLES_CHK(glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniformCount));
    for (GLint j = 0; j < uniformCount; ++j)
    {
        // Room for the longest name GL gives plus an element index.
        char name[kMaxNameLength + 8] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GLES_CHK(glGetActiveUniform(program, GLuint(j), kMaxNameLength, &length, &size, &type, name));
        // The length is used below as a write position in the name buffer, so it is kept within
        // bounds whatever GL returned.
        length = std::clamp(length, 0, kMaxNameLength - 1);
        // The two fog uniforms get no value parameter; UniformCacheGLES::Create takes their
        // locations as separate arguments.
        if (strcmp(name, "_quarn_FogParams") == 0 || strcmp(name, "_quarn_FogColor") == 0 || StartsWith(name, "gl_"))
            continue;

        const char* remapped = GetGLSLPropertyNameRemapGLES(name);
        // Without a remapping this points into the name buffer itself, so shortening "x[0]" to
        // "x0" further down also changes the recorded name. The remap lookup has to come first,
        // while the buffer still holds GL's spelling.
        const char* recordedName = remapped ? remapped : name;

        int location = -1;
        GLES_CHK(location = glGetUniformLocation(program, name));
        int blockIndex = -1;
        // A uniform of the default block has a location and keeps blockIndex at -1, which marks it
        // as belonging to no constant buffer.
        if (location == -1 && gExtFuncGLES && gExtFuncGLES->glGetActiveUniformsiv)
        {
            // A member of a uniform block: its byte offset stands in for the location.
            const GLuint index = GLuint(j);
            GLES_CHK(gExtFuncGLES->glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &location));
            GLES_CHK(gExtFuncGLES->glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex));
        }

        // For an array reported without a bracket, the element index is appended at the end of the
        // name.
        int indexPos = length;
        bool endsWithIndex0 = false;
        if (IsShaderParameterArray(name, size_t(length), size, &endsWithIndex0))
        {
            if (size > kMaxArraySize)
            {
                ErrorString("GLSL: array sizes larger than 99 not supported");
                // Only the first 99 elements, 0 to 98, are recorded; the rest are dropped after
                // the error message.
                size = kMaxArraySize;
            }
            if (endsWithIndex0)
            {
                // "x[0]" becomes "x0"; elements are written where the bracket began.
                indexPos = length - 3;
                name[indexPos] = '0';
                name[indexPos + 1] = '\0';
            }
        }

        const UniformTypeInfo info = ClassifyUniform(type);
        switch (info.kind)
        {
        case kKindVector:
            AddSizedVectorParamGLES(params, info.type, program, info.dim, location, size, blockIndex, recordedName, name,
                                    indexPos, names);
            break;
        case kKindMatrix:
            AddSizedMatrixParamGLES(params, program, info.dim, info.dim, location, size, blockIndex, recordedName, name,
                                    indexPos, names);
            break;
        case kKindSampler:
            if (assignSamplers)
            {
                // The number of textures recorded so far is the next free unit, so starting from
                // an empty list the samplers get 0, 1, 2 and so on. The unit is written into the
                // program, which is why it must be bound.
                const int unit = int(params.GetTextureParams().size());
                GLES_CHK(glUniform1i(location, unit));
                params.AddTextureParam(unit, -1, recordedName, TextureDimension(info.dim), names);
            }
            break;
        case kKindNone:
            break;
        }
    }
}
