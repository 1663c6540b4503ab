#pragma once
// Compiled GPU programs as the device makes them from a sub-program's text, the record program
// creation fills for its caller, and the checks of which texts the current renderer can run.

#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class GpuProgramParameters;
class ShaderErrors;
struct PropertyNamesSet;

enum GpuProgramKind
{
    kGpuProgramNone = -1,
};

class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }
    void SetNotSupported() { m_NotSupported = true; }

    int GetKind() const { return m_Kind; }

protected:
    int m_Kind = kGpuProgramNone;
    bool m_NotSupported = false;
    int m_Reserved = 0;
};

// The base of the GLSL programs of the OpenGL ES back ends: the program text and room they use.
class GpuProgramGL : public GpuProgram
{
public:
    const std::string& GetSource() const { return m_Source; }

protected:
    bool m_GLFlag = false;
    std::string m_Source;
    int m_GLData[4] = {};
};

// What program creation hands back besides the program; the caller owns it, and with it the
// parameters, errors and channel assigns it made.
class CreateGpuProgramOutput
{
public:
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    bool GetPerFogModeParamsEnabled() const { return m_PerFogModeParamsEnabled != 0; }
    void SetPerFogModeParamsEnabled(bool enabled) { m_PerFogModeParamsEnabled = enabled ? 1 : 0; }

    // The Create* operations make the owned object once and return it.
    GpuProgramParameters& CreateParams();
    ShaderErrors& CreateShaderErrors();
    ChannelAssigns& CreateChannelAssigns();
    GpuProgramParameters* GetParams() const { return m_Params; }
    ShaderErrors* GetShaderErrors() const { return m_ShaderErrors; }
    ChannelAssigns* GetChannelAssigns() const { return m_ChannelAssigns; }

    // Borrowed: the names the programs of one shader read, or null.
    PropertyNamesSet* GetPropertyNames() const { return m_PropertyNames; }
    void SetPropertyNames(PropertyNamesSet* names) { m_PropertyNames = names; }

private:
    int m_PerFogModeParamsEnabled = 0;
    GpuProgramParameters* m_Params = nullptr;
    ShaderErrors* m_ShaderErrors = nullptr;
    ChannelAssigns* m_ChannelAssigns = nullptr;
    PropertyNamesSet* m_PropertyNames = nullptr;
};

// Makes the program for a text on the real device's renderer, or null (other APIs, errors).
GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output);
// Whether the current device can run a program text.
bool CheckGpuProgramUsable(const char* source);

// The GLSL program maker of the OpenGL ES back ends (text after the "!!GLES"/"!!GLES3" prefix).
// They register it with their device; without it GLSL texts make no program.
typedef GpuProgram* GlslGpuProgramCreator(const std::string& text, CreateGpuProgramOutput& output);
void SetGlslGpuProgramCreator(GlslGpuProgramCreator* creator);

// The Metal program maker (the whole "metal_vs"/"metal_fs" text). The Metal device registers it;
// without it those texts make no program.
typedef GpuProgram* MetalGpuProgramCreator(const std::string& text, CreateGpuProgramOutput& output);
void SetMetalGpuProgramCreator(MetalGpuProgramCreator* creator);
