/*
 * Turns one shader text into linked GL programs and feeds them their uniform values. The
 * constructor builds the unfogged program at index 0 and keeps both stage texts; GetGLProgram
 * later patches copies of those texts into a program per fog mode. Both go through CompileProgram,
 * which tries a stored binary first and falls back to compiling source. Programs, shaders, uniform
 * caches and fog locations are parallel arrays sharing the fog index. Index 0 must be linked
 * first, because the variants copy its attribute locations. ApplyGpuProgramGLES only picks among
 * programs already built, so a variant has to be requested before it can be drawn with.
 */
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/BinaryShadersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GLSLUtilities.h"
#include "Runtime/GfxDevice/opengles/UniformReflectionGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cmath>
#include <cstring>
#include <vector>

// Locations are fixed so that separately linked programs agree on them. The row with location -1
// is skipped when binding. Locations 5 to 9, held here by texture coordinates 2 to 6, are also the
// ones a tangent may take when the text leaves them free.
const GLSLESAttribute g_GLSLESAttributes[kGLSLESAttributeCount] = {
    {"_glesVertex", 0, "Vertex", kVertexCompVertex},
    {"_glesColor", 1, "Color", kVertexCompColor},
    {"_glesNormal", 2, "Normal", kVertexCompNormal},
    {"_gles_unused__", -1, "", kVertexCompTexCoord},
    {"_glesMultiTexCoord0", 3, "TexCoord", kVertexCompTexCoord0},
    {"_glesMultiTexCoord1", 4, "TexCoord1", VertexComponent(kVertexCompTexCoord0 + 1)},
    {"_glesMultiTexCoord2", 5, "TexCoord2", VertexComponent(kVertexCompTexCoord0 + 2)},
    {"_glesMultiTexCoord3", 6, "TexCoord3", VertexComponent(kVertexCompTexCoord0 + 3)},
    {"_glesMultiTexCoord4", 7, "TexCoord4", VertexComponent(kVertexCompTexCoord0 + 4)},
    {"_glesMultiTexCoord5", 8, "TexCoord5", VertexComponent(kVertexCompTexCoord0 + 5)},
    {"_glesMultiTexCoord6", 9, "TexCoord6", VertexComponent(kVertexCompTexCoord0 + 6)},
    {"_glesMultiTexCoord7", 10, "TexCoord7", VertexComponent(kVertexCompTexCoord0 + 7)},
};

namespace
{
// Borrowed pointer: the string must stay alive until another pointer or null is set.
const std::string* g_ShaderNameSource = nullptr;

// Longer info logs are cut to this size, terminator included.
const size_t kInfoLogSize = 4096;
// Size of the name buffers, terminator included; GL cuts longer attribute names to fit.
const int kMaxAttributeNameLength = 256;
// Texture coordinates 2 to 6: the slots the tangent may take.
const int kFirstTangentComponent = kVertexCompTexCoord2;
// Texture coordinate 7 is left out, so the tangent has five candidate slots.
const int kLastTangentComponent = kVertexCompTexCoord0 + 6;

// ApplyGpuProgramGLES copies sizeof(TexEnvData) bytes but advances by kGpuTextureValueSize; if the
// two differed, each record after the first would be read from the wrong offset.
static_assert(sizeof(TexEnvData) == kGpuTextureValueSize, "texture slots of the value buffer are TexEnvData records");

// Counts matches that do not overlap, also inside longer identifiers: "_glesTANGENT" counts for
// "TANGENT". The word must not be empty, or the search position would never advance.
size_t CountOccurrences(const std::string& text, const char* word)
{
    size_t count = 0;
    const size_t length = strlen(word);
    for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + length))
        ++count;
    return count;
}

void UseProgram(unsigned program)
{
    gles::UseGLSLProgram(*g_DeviceStateGLES, program);
}

bool IsLinked(unsigned program)
{
    // Starts as GL_FALSE so that a query that writes nothing reads as not linked.
    GLint linked = GL_FALSE;
    GLES_CHK(glGetProgramiv(program, GL_LINK_STATUS, &linked));
    return linked != GL_FALSE;
}

// Zeroes the caller's handle, so a second call does nothing. GetGLProgram relies on this when it
// cleans up a failed variant whose slots the destructor visits again.
void DeleteShader(unsigned& shader)
{
    if (shader)
        GLES_CHK(glDeleteShader(shader));
    shader = 0;
}

void DeleteProgram(unsigned& program)
{
    if (program)
        GLES_CHK(glDeleteProgram(program));
    program = 0;
}

// The value bytes of the constant buffers, which the value buffer holds between the default
// block's values and the texture slots.
const unsigned char* SkipConstantBufferValues(const GpuProgramParameters& params, const unsigned char* cursor)
{
    // The walk must follow the order and sizes in which the values were written, since the buffer
    // carries no offsets. One wrong step would misplace all the texture records that follow.
    for (const ConstantBuffer& buffer : params.GetConstantBuffers())
    {
        for (const ValueParameter& param : buffer.m_ValueParams)
        {
            // A single-row parameter that is no array takes a fixed-size slot. Matrices and arrays
            // start with an int32 count followed by that many floats: a count of 16 moves the
            // cursor by 4 + 64 = 68 bytes.
            if (param.m_RowCount == 1 && param.m_ArraySize == 1)
            {
                cursor += kGpuVectorValueSize;
                continue;
            }
            int32_t count = 0;
            // Copied rather than read through a cast pointer, because the cursor need not be
            // aligned for an int32. A negative count is treated as zero, so the cursor never moves
            // backwards.
            memcpy(&count, cursor, sizeof(count));
            cursor += sizeof(count) + size_t(count > 0 ? count : 0) * sizeof(float);
        }
    }
    return cursor;
}
} // namespace

void SetShaderNameSourceGLES(const std::string* name)
{
    g_ShaderNameSource = name;
}

const char* GetShaderNameGLES()
{
    // The returned pointer belongs to the string behind it and is valid only until that string
    // changes.
    return g_ShaderNameSource ? g_ShaderNameSource->c_str() : g_LastParsedShaderName.c_str();
}

// Tracks nesting depth while hopping between directives. For the lines "#ifdef VERTEX", "A",
// "#endif", "B", the block is "A" with a line break on either side and rest is "B". block is
// cleared before source is read, so they must be different strings.
void ExtractDefineBock(std::string& block, const char* name, const std::string& source, std::string& rest)
{
    block.clear();
    // Set up front so that the early returns, for a missing directive or an unmatched one, already
    // leave the promised result.
    rest = source;
    const std::string directive = std::string("#ifdef ") + name;
    const size_t start = source.find(directive);
    if (start == std::string::npos)
        return;
    const size_t blockStart = start + directive.size();
    size_t pos = blockStart;
    int depth = 1;
    for (;;)
    {
        const size_t endif = source.find("#endif", pos);
        if (endif == std::string::npos)
            return;
        // "#if" also matches "#ifdef" and "#ifndef" but not "#endif". When none is left, npos
        // compares greater than endif and the nesting branch is skipped.
        const size_t nestedIf = source.find("#if", pos);
        if (nestedIf < endif)
        {
            ++depth;
            pos = nestedIf + 3;
            continue;
        }
        pos = endif + 6;
        if (--depth == 0)
        {
            // The block starts right after the directive's name, so it keeps the line break that
            // ended the directive line.
            block = source.substr(blockStart, endif - blockStart);
            // The "#endif" goes with the character after it (its line break).
            rest = source.substr(0, start) + source.substr(std::min(pos + 1, source.size()));
            return;
        }
    }
}

// Binds only the attributes whose names occur in the text and records in channels which mesh
// channel feeds each. GL applies these locations at the next link, so this has to run before
// glLinkProgram. When it returns false, the bindings made up to that point remain.
bool BindVProgAttrbutes(const std::string& vertexText, ChannelAssigns& channels, unsigned program)
{
    // Texture coordinates 2 to 7 have no shader channel, so the channel assigns alone would offer
    // their locations to the tangent as well.
    uint32_t boundLocations = 0;
    for (const GLSLESAttribute& attribute : g_GLSLESAttributes)
    {
        if (attribute.location < 0 || vertexText.find(attribute.name) == std::string::npos)
            continue;
        // Locations count from 0: with a limit of 8 the last usable one is 7, so a text that uses
        // _glesMultiTexCoord5 at location 8 is refused.
        if (attribute.location >= gGraphicsCaps.gles.maxAttributes)
        {
            ErrorString("Shader uses too many vertex attributes for this platform");
            return false;
        }
        GLES_CHK(glBindAttribLocation(program, GLuint(attribute.location), attribute.name));
        // Recorded even when no channel feeds the attribute, so the tangent search below can see
        // that the location is taken.
        boundLocations |= 1u << attribute.location;
        const ShaderChannel channel = GetShaderChannelFromName(attribute.channelName);
        if (channel != kShaderChannelNone)
            channels.Bind(channel, attribute.component);
    }

    // A single mention, such as a declaration that nothing uses, reserves no slot. If all five
    // candidates are taken, the tangent stays unbound and the function still returns true.
    if (CountOccurrences(vertexText, "TANGENT") >= 2)
    {
        for (int component = kFirstTangentComponent; component <= kLastTangentComponent; ++component)
        {
            // A second pass over the same program (a cached binary the driver refused, then the
            // source) keeps the slot the first one took.
            const ShaderChannel source = channels.GetSourceForTarget(VertexComponent(component));
            // A slot already fed by another channel is skipped.
            if (source != kShaderChannelNone && source != kShaderChannelTangent)
                continue;
            // Subtracting 2 turns a component into its attribute location, the same conversion
            // BoundLocation uses; both must change together.
            if (source == kShaderChannelNone && (boundLocations & (1u << (component - 2))))
                continue;
            // The channel and the attribute must name the same slot: the first says where the mesh
            // tangent goes, the second where the shader reads it.
            channels.Bind(kShaderChannelTangent, VertexComponent(component));
            GLES_CHK(glBindAttribLocation(program, GLuint(component - 2), "_glesTANGENT"));
            break;
        }
    }
    return true;
}

// The source must already be linked, since only then does it have active attributes to list. The
// target picks the locations up at its next link.
void RebindVProgAttrbutes(unsigned target, unsigned source)
{
    GLint count = 0;
    GLES_CHK(glGetProgramiv(source, GL_ACTIVE_ATTRIBUTES, &count));
    for (GLint i = 0; i < count; ++i)
    {
        char name[kMaxAttributeNameLength] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GLES_CHK(glGetActiveAttrib(source, GLuint(i), kMaxAttributeNameLength, &length, &size, &type, name));
        GLint location = -1;
        GLES_CHK(location = glGetAttribLocation(source, name));
        // Built-in attributes report location -1 and cannot be bound.
        if (location != -1)
            GLES_CHK(glBindAttribLocation(target, GLuint(location), name));
    }
}

bool GlslGpuProgramGLES::ParseGlslErrors(unsigned object, GLSLErrorType type, const char* text)
{
    // Other types return true without reading a log, so true does not prove that anything was
    // printed.
    if (type != kErrorCompileVertexShader && type != kErrorCompileFragShader && type != kErrorLinkProgram)
        return true;
    std::vector<char> log(kInfoLogSize, '\0');
    GLsizei length = 0;
    if (type == kErrorLinkProgram)
        GLES_CHK(glGetProgramInfoLog(object, GLsizei(kInfoLogSize), &length, log.data()));
    else
        GLES_CHK(glGetShaderInfoLog(object, GLsizei(kInfoLogSize), &length, log.data()));
    // Guarantees termination, so the emptiness test and the message below can treat the buffer as
    // a C string.
    log.back() = '\0';
    if (log[0] == '\0')
        return false;
    // The heading knows only the two compile stages, so link errors are reported with a null text.
    if (text)
    {
        ErrorString(Format("-------- %s\n", GetShaderNameGLES()));
        ErrorString(Format("-------- failed compiling %s:\n",
                           type == kErrorCompileVertexShader ? "vertex program" : "fragment shader"));
        DebugTextLineByLine(text);
    }
    ErrorString(Format("-------- GLSL error: %s\n\n", log.data()));
    return true;
}

// The result depends on the compile status alone; an empty log still gives false. GL copies the
// text during glShaderSource, so the caller's string need not outlive the call. The text must be
// null-terminated because no length is passed.
bool GlslGpuProgramGLES::CompileGlslShader(unsigned shader, GLSLErrorType type, const char* text)
{
    GLES_CHK(glShaderSource(shader, 1, &text, nullptr));
    GLES_CHK(glCompileShader(shader));
    GLint compiled = GL_FALSE;
    GLES_CHK(glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled));
    if (compiled != GL_FALSE)
        return true;
    ParseGlslErrors(shader, type, text);
    return false;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output)
{
    m_Kind = kGpuProgramKindGlslGLES;
    output.SetPerFogModeParamsEnabled(true);
    if (source.empty())
        return;
    // Assumed unsupported until the last check passes, so the failure return below needs no
    // cleanup of the flag.
    m_NotSupported = true;
    ChannelAssigns& channels = output.CreateChannelAssigns();
    if (!Create(source, channels))
    {
        printf_console("Warning: Creation of shader '%s' failed.", GetShaderNameGLES());
        return;
    }
    GpuProgramParameters& params = output.CreateParams();
    FillParams(Program(0), params, output.GetPropertyNames());
    // The unfogged program has no fog uniforms, hence -1 for both locations.
    m_UniformCache[0].Create(&params, -1, -1);
    // Using exactly as many textures as there are units is allowed. Above that, the program stays
    // linked with its parameters filled but is marked unsupported.
    if (int(params.GetTextureParams().size()) > gGraphicsCaps.maxTexImageUnits)
        printf_console("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.",
                       GetShaderNameGLES());
    else
        m_NotSupported = false;
}

// Issues GL deletes, so the context that owns these objects must be current. Slots of variants
// that were not built hold 0 and are skipped.
GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    for (int f = 0; f < kFogModeCount; ++f)
    {
        DeleteShader(m_VertexShader[f]);
        DeleteShader(m_FragmentShader[f]);
        DeleteProgram(Program(f));
        m_UniformCache[f].Destroy();
    }
}

bool GlslGpuProgramGLES::Create(const std::string& source, ChannelAssigns& channels)
{
    GLES_CHK(Program(0) = glCreateProgram());
    std::string vertexBlock, fragmentBlock, afterVertex, common;
    ExtractDefineBock(vertexBlock, "VERTEX", source, afterVertex);
    // Works on what the first extraction left, so common ends up without either block. It is then
    // put in front of both stages, which lets declarations outside the blocks serve each of them.
    ExtractDefineBock(fragmentBlock, "FRAGMENT", afterVertex, common);
    const std::string vertexText = common + vertexBlock;
    const std::string fragmentText = common + fragmentBlock;
    if (CompileProgram(0, vertexText, fragmentText, channels))
    {
        // Stored only after success: GetGLProgram takes an empty m_Source to mean that there is
        // nothing to build variants from.
        m_VertexText = vertexText;
        m_Source = fragmentText;
        return true;
    }
    ParseGlslErrors(Program(0), kErrorLinkProgram, nullptr);
    return false;
}

// Fog variants pass null for names; only the constructor hands in a name set.
void GlslGpuProgramGLES::FillParams(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names)
{
    if (program == 0)
        return;
    UseProgram(program);
    FillParamsBaseGLES(program, params, names, true);
    // Without a device the parameters are still filled, but the constant buffer sizes are
    // registered nowhere.
    if (!IsGfxDevice())
        return;
    for (const ConstantBuffer& buffer : params.GetConstantBuffers())
        GetRealGfxDevice().SetConstantBufferInfo(buffer.m_Name, buffer.m_Size);
}

namespace
{
// Where this run binds the named attribute; -1 for a name it binds nowhere.
int BoundLocation(const char* name, const ChannelAssigns& channels)
{
    for (const GLSLESAttribute& attribute : g_GLSLESAttributes)
        if (std::strcmp(attribute.name, name) == 0)
            return attribute.location;
    if (std::strcmp(name, "_glesTANGENT") == 0)
        for (int component = kFirstTangentComponent; component <= kLastTangentComponent; ++component)
            if (channels.GetSourceForTarget(VertexComponent(component)) == kShaderChannelTangent)
                return component - 2;
    return -1;
}

// A loaded binary keeps the attribute locations of the run that linked it, whatever was bound
// before it loaded: true when each active attribute sits where expected(name) says (-1: anywhere).
template<class Expected>
bool ActiveAttributesAt(unsigned program, Expected expected)
{
    GLint count = 0;
    GLES_CHK(glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count));
    for (GLint i = 0; i < count; ++i)
    {
        char name[kMaxAttributeNameLength] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        GLES_CHK(glGetActiveAttrib(program, GLuint(i), kMaxAttributeNameLength, &length, &size, &type, name));
        GLint location = -1;
        GLES_CHK(location = glGetAttribLocation(program, name));
        // Names the caller has no location for yield -1 and are accepted wherever they sit.
        const int wanted = expected(name);
        if (wanted != -1 && location != wanted)
            return false;
    }
    return true;
}
} // namespace

// Returns false whenever the caller should compile from source instead: no readable file, failed
// binding, a refused binary or different attribute locations.
bool GlslGpuProgramGLES::LoadBinary(int fogIndex, const std::string& path, const std::string& vertexText,
                                    ChannelAssigns& channels)
{
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    if (!ReadBinaryProgramGLES(path, &format, &binary))
        return false;
    // Needed even though a binary brings its own locations: for index 0 this call fills channels,
    // which a successful load would otherwise leave empty, and BoundLocation reads the tangent's
    // slot from them.
    if (fogIndex > 0)
        RebindVProgAttrbutes(Program(fogIndex), Program(0));
    else if (!BindVProgAttrbutes(vertexText, channels, Program(0)))
        return false;
    GLES_CHK(gExtFuncGLES->glProgramBinary(Program(fogIndex), GLenum(format), binary.data(), GLsizei(binary.size())));
    // Loading a binary sets the link status just as linking does, so a refusal shows up in
    // IsLinked. The attribute check follows only for a linked program. A variant is compared with
    // program 0, program 0 with the fixed table and the tangent slot.
    const bool matches =
        IsLinked(Program(fogIndex)) &&
        (fogIndex > 0 ? ActiveAttributesAt(Program(fogIndex),
                                           [this](const char* name) {
                                               GLint location = -1;
                                               GLES_CHK(location = glGetAttribLocation(Program(0), name));
                                               return int(location);
                                           })
                      : ActiveAttributesAt(Program(0),
                                           [&channels](const char* name) { return BoundLocation(name, channels); }));
    if (matches)
        return true;
    // A binary the driver no longer takes, or one linked with other locations, is of no use to any
    // later run either.
    DeleteBinaryProgramGLES(path);
    return false;
}

void GlslGpuProgramGLES::SaveBinary(int fogIndex, const std::string& path)
{
    GLint length = 0;
    GLES_CHK(glGetProgramiv(Program(fogIndex), GL_PROGRAM_BINARY_LENGTH_OES, &length));
    // A length of zero means the driver offers no binary for this program, so nothing is written.
    if (length <= 0)
        return;
    std::vector<uint8_t> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    GLES_CHK(gExtFuncGLES->glGetProgramBinary(Program(fogIndex), length, &written, &format, binary.data()));
    // Stores the size the driver reports as written, which may be less than the size it announced.
    if (written > 0)
        WriteBinaryProgramGLES(path, uint32_t(format), binary.data(), size_t(written));
}

// On failure the shader objects created so far stay in their slots for the caller or the
// destructor to delete. A program loaded from a binary has no shader objects at all.
bool GlslGpuProgramGLES::CompileProgram(int fogIndex, const std::string& vertexText, const std::string& fragmentText,
                                        ChannelAssigns& channels)
{
    const int f = fogIndex;
    // Stays empty when binaries are unsupported or no path is available; either case turns off
    // both loading and saving.
    std::string binaryPath;
    if (gGraphicsCaps.gles.hasBinaryShaders)
    {
        binaryPath = GetBinaryProgramPathGLES(vertexText, fragmentText, f);
        if (!binaryPath.empty() && LoadBinary(f, binaryPath, vertexText, channels))
            return true;
    }

    // Refuses vertex texture reads before any shader object is created. The search also catches
    // longer names such as texture2DLod.
    if (gGraphicsCaps.gles.maxVertexTextureUnits == 0 &&
        (vertexText.find("texture2D") != std::string::npos || vertexText.find("tex2D") != std::string::npos))
    {
        ErrorString(Format("GLES20: %s:\n", GetShaderNameGLES()));
        ErrorString("GLES20: vprog textures are used, but not supported.\n");
        return false;
    }

    GLES_CHK(m_VertexShader[f] = glCreateShader(GL_VERTEX_SHADER));
    // Must come before the link. Program 0 derives its locations from the text, while variants
    // copy those it was linked with, so mesh data set up for one fits the others.
    if (f == 0)
        BindVProgAttrbutes(vertexText, channels, Program(0));
    else
        RebindVProgAttrbutes(Program(f), Program(0));
    if (!CompileGlslShader(m_VertexShader[f], kErrorCompileVertexShader, vertexText.c_str()))
        return false;

    GLES_CHK(m_FragmentShader[f] = glCreateShader(GL_FRAGMENT_SHADER));
    // GLSL ES gives fragment floats no default precision, so one is inserted. It goes in at the
    // split offset rather than at the top, because #version must come first and #extension must
    // precede other code.
    const size_t split = SkipGLSLDirectives(fragmentText, 0);
    const char* const precision =
        gGraphicsCaps.gles.highpFragmentDefault ? "precision highp float;\n" : "precision mediump float;\n";
    const std::string fragment = fragmentText.substr(0, split) + precision + fragmentText.substr(split);
    if (!CompileGlslShader(m_FragmentShader[f], kErrorCompileFragShader, fragment.c_str()))
        return false;

    GLES_CHK(glAttachShader(Program(f), m_VertexShader[f]));
    GLES_CHK(glAttachShader(Program(f), m_FragmentShader[f]));
    GLES_CHK(glLinkProgram(Program(f)));
    if (!IsLinked(Program(f)))
    {
        ParseGlslErrors(Program(f), kErrorLinkProgram, nullptr);
        return false;
    }
    // Reached only after a successful link, so failed programs are not stored. It also replaces a
    // binary that LoadBinary has just rejected and deleted.
    if (gGraphicsCaps.gles.hasBinaryShaders && !binaryPath.empty())
        SaveBinary(f, binaryPath);
    return true;
}

// Returns 0, the unfogged program, for a mode out of range, a variant that failed before or a
// shader without stored text.
int GlslGpuProgramGLES::GetGLProgram(FogMode fogMode, GpuProgramParameters& params, ChannelAssigns& channels)
{
    const int f = int(fogMode);
    if (f <= 0 || f >= kFogModeCount || m_FogFailed[f] || m_Source.empty())
        return 0;
    if (Program(f) != 0)
        return f;

    // Patching edits the texts in place, so it works on copies; the originals are needed for the
    // other fog modes.
    std::string vertexText = m_VertexText;
    std::string fragmentText = m_Source;
    if (!PatchShaderFogGLES(vertexText, fragmentText, fogMode, CanUseOptimizedFogCodeGLES(vertexText)))
    {
        printf_console("failed to patch fog code into shader");
        // Makes the failure permanent, so later requests return at once instead of patching and
        // compiling again.
        m_FogFailed[f] = true;
        return 0;
    }

    GLES_CHK(Program(f) = glCreateProgram());
    if (!CompileProgram(f, vertexText, fragmentText, channels))
    {
        // Resets the handles to 0 as well, and that zero is what makes ApplyGpuProgramGLES fall
        // back to the unfogged program for this mode.
        DeleteShader(m_VertexShader[f]);
        DeleteShader(m_FragmentShader[f]);
        DeleteProgram(Program(f));
        m_FogFailed[f] = true;
        return 0;
    }
    FillParams(Program(f), params, nullptr);
    // Locations exist only once the program is linked. A fog uniform the variant does not use
    // gives -1, and its upload is then skipped.
    GLES_CHK(m_FogParamsLocation[f] = glGetUniformLocation(Program(f), "_quarn_FogParams"));
    GLES_CHK(m_FogColorLocation[f] = glGetUniformLocation(Program(f), "_quarn_FogColor"));
    params.MakeReady();
    m_UniformCache[f].Create(&params, m_FogParamsLocation[f], m_FogColorLocation[f]);
    return f;
}

// Walks the value buffer in its fixed order: default block values, constant buffer values, then
// texture records. Null values skip this upload, yet the program is still bound and the fog
// uniforms are still set.
int GlslGpuProgramGLES::ApplyGpuProgramGLES(const GpuProgramParameters& params, const unsigned char* values)
{
    if (Program(0) == 0)
        return 0;
    const GfxFogParams* fog = IsGfxDevice() ? &GetRealGfxDevice().GetFogParams() : nullptr;
    // Without a device this is always 0, so fog is not null wherever f is above 0.
    int f = fog && fog->mode > 0 && fog->mode < kFogModeCount ? int(fog->mode) : 0;
    // A variant that was never built, or failed, leaves that fog mode to the unfogged program.
    if (Program(f) == 0)
        f = 0;
    // Must precede the uploads, because glUniform calls act on the bound program.
    UseProgram(Program(f));
    // GL keeps uniform values per program, so each variant needs a cache of its own.
    UniformCacheGLES* cache = &m_UniformCache[f];

    if (values)
    {
        // Texture slots go to the device, so without one they are not applied.
        const unsigned char* cursor = values;
        // Moves cursor past the default block's values; the next two steps continue from there.
        ApplyValuesBaseGLES(cache, params, nullptr, &cursor);
        cursor = SkipConstantBufferValues(params, cursor);
        for (size_t i = 0; i < params.GetTextureParams().size() && IsGfxDevice(); ++i)
        {
            const TextureParameter& texture = params.GetTextureParams()[i];
            TexEnvData record;
            memcpy(&record, cursor, sizeof(record));
            cursor += kGpuTextureValueSize;
            ApplyTexEnvData(unsigned(texture.m_Index), unsigned(texture.m_Index), record);
        }
    }

    if (f > 0)
    {
        if (m_FogColorLocation[f] >= 0)
            CachedUniform4(cache, kShaderParamFloat, m_FogColorLocation[f], fog->color);
        // The first two entries scale with density and are filled for each fog mode; the last two
        // stay zero except for linear fog.
        float fogParams[4] = {fog->density * 1.2011224f, fog->density * 1.442695f, 0.0f, 0.0f};
        if (f == kFogLinear)
        {
            // With start 10 and end 60, r is 0.02 and the last two entries become -0.02 and 1.2.
            // Distance times the third plus the fourth then gives 1 at 10 and 0 at 60.
            const float range = fog->end - fog->start;
            // A range of almost zero would divide by zero, so both linear entries become 0
            // instead. The absolute value lets an end below start through.
            const float r = std::fabs(range) > 0.0001f ? 1.0f / range : 0.0f;
            fogParams[2] = -r;
            fogParams[3] = fog->end * r;
        }
        if (m_FogParamsLocation[f] >= 0)
            CachedUniform4(cache, kShaderParamFloat, m_FogParamsLocation[f], fogParams);
    }
    // The index really used, which is 0 when the fog mode's variant is not available.
    return f;
}

// The caller owns the new object. A failed build still returns one, marked unsupported, rather
// than null.
GpuProgram* CreateGlslGpuProgramGLES(const std::string& text, CreateGpuProgramOutput& output)
{
    return new GlslGpuProgramGLES(text, output);
}
