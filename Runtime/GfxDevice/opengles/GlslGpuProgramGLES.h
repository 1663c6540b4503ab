#pragma once
// GLSL programs of the OpenGL ES back ends. A sub-program's text holds both stages, each in an
// "#ifdef VERTEX" / "#ifdef FRAGMENT" block; the program splits it, compiles and links it with the
// engine's vertex attributes at fixed locations, reflects its uniforms and feeds them before each
// draw. Each fog mode gets a variant with the fog code patched in, built on first demand.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include <string>

class ChannelAssigns;
class CreateGpuProgramOutput;
class GpuProgramParameters;
struct PropertyNamesSet;

enum
{
    kGpuProgramKindGlslGLES = 6,
};

enum GLSLErrorType
{
    kErrorCompileVertexShader = 0,
    kErrorCompileFragShader = 1,
    kErrorLinkProgram = 2,
};

// One engine vertex input: its attribute name in the texts, fixed location (-1 none), the channel
// name that feeds it ("" none) and the vertex component it takes.
struct GLSLESAttribute
{
    const char* name;
    int location;
    const char* channelName;
    VertexComponent component;
};
enum { kGLSLESAttributeCount = 12 };
extern const GLSLESAttribute g_GLSLESAttributes[kGLSLESAttributeCount];

// The block of source between "#ifdef <name>" and its matching "#endif" (nested "#if" directives
// included); rest is the source without that block. Without the directive or a matching "#endif"
// the block is empty and rest is the source.
void ExtractDefineBock(std::string& block, const char* name, const std::string& source, std::string& rest);

class GlslGpuProgramGLES : public GpuProgramGL
{
public:
    GlslGpuProgramGLES(const std::string& source, CreateGpuProgramOutput& output);
    ~GlslGpuProgramGLES() override;

    // The devices call ApplyGpuProgramGLES instead.
    void ApplyGpuProgram(const GpuProgramParameters&, const unsigned char*) override {}

    bool Create(const std::string& source, ChannelAssigns& channels);
    // The fog index whose variant serves fogMode, building it on first demand; 0 is the unfogged program.
    int GetGLProgram(FogMode fogMode, GpuProgramParameters& params, ChannelAssigns& channels);
    // Binds the variant for the device's fog mode and uploads the prepared values; returns its index.
    int ApplyGpuProgramGLES(const GpuProgramParameters& params, const unsigned char* values);

    static bool CompileGlslShader(unsigned shader, GLSLErrorType type, const char* text);
    // Reports the object's info log (with the text, when given); false when the log is empty.
    static bool ParseGlslErrors(unsigned object, GLSLErrorType type, const char* text);

    unsigned GetGLProgramName(int fogIndex) const { return unsigned(m_GLData[fogIndex]); }
    UniformCacheGLES& GetUniformCache(int fogIndex) { return m_UniformCache[fogIndex]; }
    const std::string& GetVertexText() const { return m_VertexText; }
    const std::string& GetFragmentText() const { return m_Source; }

private:
    bool CompileProgram(int fogIndex, const std::string& vertexText, const std::string& fragmentText,
                        ChannelAssigns& channels);
    bool LoadBinary(int fogIndex, const std::string& path, const std::string& vertexText, ChannelAssigns& channels);
    void SaveBinary(int fogIndex, const std::string& path);
    void FillParams(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names);
    unsigned& Program(int fogIndex) { return reinterpret_cast<unsigned&>(m_GLData[fogIndex]); }

    UniformCacheGLES m_UniformCache[kFogModeCount];
    std::string m_VertexText;
    unsigned m_VertexShader[kFogModeCount] = {};
    unsigned m_FragmentShader[kFogModeCount] = {};
    int m_FogColorLocation[kFogModeCount] = {-1, -1, -1, -1};
    int m_FogParamsLocation[kFogModeCount] = {-1, -1, -1, -1};
    bool m_FogFailed[kFogModeCount] = {};
};

bool BindVProgAttrbutes(const std::string& vertexText, ChannelAssigns& channels, unsigned program);
// Gives target the attribute locations source was linked with, so every fog variant shares them.
void RebindVProgAttrbutes(unsigned target, unsigned source);

// The GLSL program maker the OpenGL ES devices register (SetGlslGpuProgramCreator).
GpuProgram* CreateGlslGpuProgramGLES(const std::string& text, CreateGpuProgramOutput& output);

// The name of the shader being parsed, for the messages of program creation: the shader-language
// parser's g_LastParsedShaderName unless a test hands in its own (null: the parser's again).
void SetShaderNameSourceGLES(const std::string* name);
const char* GetShaderNameGLES();
