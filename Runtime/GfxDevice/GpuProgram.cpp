/*
 * Decides from the opening characters of a program text which API it is for, and has a program
 * made from it when the renderer matches. CreateGpuProgram and CheckGpuProgramUsable both go
 * through ClassifyProgramText, but each has its own renderer test, so a new text kind needs a case
 * in both. The GLSL and Metal work is done by creators held in two file-wide pointers, which must
 * be set before such a text is compiled. CreateGpuProgramOutput carries errors and other results
 * back to the caller.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
GlslGpuProgramCreator* g_GlslCreator = nullptr;
MetalGpuProgramCreator* g_MetalCreator = nullptr;

enum ProgramTextKind
{
    kTextOtherAPI, // desktop GL, other platforms' programs: never run here
    kTextATIfs,
    kTextGLES3,
    kTextGLES,
    kTextMetal,
    kTextOther,
};

const char* const kOtherAPIPrefixes[] = {
    "!!ARBvp1.0", "3.0-!!ARBvp1.0", "!!ARBfp1.0", "3.0-!!ARBfp1.0", "!!GLSL",
    "vs_1_1", "vs_2_0", "vs_3_0", "ps_2_0", "ps_3_0", "vs_4_0_level_9", "ps_4_0_level_9", "vs_dx11", "vs_4_0",
    "vs_5_0", "ps_dx11", "ps_4_0", "ps_5_0", "gs_4_0", "gs_5_0", "hs_5_0", "ds_5_0", "vs_360", "ps_360",
    "sce_vp_rsx", "sce_fp_rsx", "agal_vs", "agal_ps", "sce_vp_psp2", "sce_fp_psp2", "sce_vs", "sce_ps", "sce_hs",
    "sce_ds", "sce_gs",
};

// Arrays rather than pointers, because CreateGpuProgram takes their length from sizeof less the
// closing zero: 7 for this one, 6 for the next.
const char kGLES3Prefix[] = "!!GLES3";
const char kGLESPrefix[] = "!!GLES";

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

ProgramTextKind ClassifyProgramText(const char* text)
{
    for (const char* prefix : kOtherAPIPrefixes)
    {
        if (StartsWith(text, prefix))
            return kTextOtherAPI;
    }
    if (StartsWith(text, "!!ATIfs1.0"))
        return kTextATIfs;
    // Must come before the shorter prefix: a text starting with "!!GLES3" also starts with
    // "!!GLES" and would be taken for an ES 2.0 program.
    if (StartsWith(text, kGLES3Prefix))
        return kTextGLES3;
    if (StartsWith(text, kGLESPrefix))
        return kTextGLES;
    if (StartsWith(text, "metal_vs") || StartsWith(text, "metal_fs"))
        return kTextMetal;
    return kTextOther;
}

void ReportATIfs()
{
    printf_console("@TODO: found ATIfs1.0 shader; those are not supported anymore\n");
}

bool IsGLES20Renderer(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES20Mobile;
}

GpuProgram* CreateGlslProgram(const std::string& source, size_t prefixLength, CreateGpuProgramOutput& output)
{
    if (!g_GlslCreator)
        return nullptr;
    return g_GlslCreator(source.substr(prefixLength), output);
}
} // namespace

CreateGpuProgramOutput::~CreateGpuProgramOutput()
{
    // Deleting null does nothing, so objects that were never asked for need no test.
    // m_PropertyNames is borrowed and is left alone.
    delete m_Params;
    delete m_ShaderErrors;
    delete m_ChannelAssigns;
}

GpuProgramParameters& CreateGpuProgramOutput::CreateParams()
{
    if (!m_Params)
        m_Params = new GpuProgramParameters();
    return *m_Params;
}

ShaderErrors& CreateGpuProgramOutput::CreateShaderErrors()
{
    if (!m_ShaderErrors)
        m_ShaderErrors = new ShaderErrors();
    return *m_ShaderErrors;
}

ChannelAssigns& CreateGpuProgramOutput::CreateChannelAssigns()
{
    if (!m_ChannelAssigns)
        m_ChannelAssigns = new ChannelAssigns();
    return *m_ChannelAssigns;
}

void SetGlslGpuProgramCreator(GlslGpuProgramCreator* creator)
{
    g_GlslCreator = creator;
}

void SetMetalGpuProgramCreator(MetalGpuProgramCreator* creator)
{
    g_MetalCreator = creator;
}

// A text for another API or renderer, or one whose creator is not registered, gives null without a
// shader error from here; only an empty or unrecognized text adds one to output.
GpuProgram* CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    const int renderer = IsGfxDevice() ? GetRealGfxDevice().GetRenderer() : kGfxRendererNull;
    switch (ClassifyProgramText(source.c_str()))
    {
    case kTextOtherAPI:
        return nullptr;
    case kTextATIfs:
        ReportATIfs();
        return nullptr;
    case kTextGLES3:
        return renderer == kGfxRendererOpenGLES30 ? CreateGlslProgram(source, sizeof(kGLES3Prefix) - 1, output) : nullptr;
    case kTextGLES:
        return IsGLES20Renderer(renderer) ? CreateGlslProgram(source, sizeof(kGLESPrefix) - 1, output) : nullptr;
    case kTextMetal:
        return renderer == kGfxRendererMetal && g_MetalCreator ? g_MetalCreator(source, output) : nullptr;
    case kTextOther:
        break;
    }
    // The whole text must match: "!!error: x" would go on to be reported as unrecognized.
    if (source == "!!error")
    {
        printf_console("Shader had programs with errors, disabling subshader\n");
        return nullptr;
    }
    if (source.empty())
        output.CreateShaderErrors().AddShaderError("Empty program string", -1, false, false);
    else
    {
        // At most 10 characters are quoted, so "fragment program" shows as "fragment p".
        const std::string quoted = source.substr(0, std::min<size_t>(10, source.size()));
        output.CreateShaderErrors().AddShaderError("Unrecognized program string: " + quoted + " ...", -1, false, false);
    }
    return nullptr;
}

// True means only that the prefix does not rule the text out. Null, empty and unrecognized texts
// give true as well, although CreateGpuProgram makes no program from them.
bool CheckGpuProgramUsable(const char* source)
{
    if (!source)
        source = "";
    const int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    // Without a device, or with the null renderer, every text passes; this comes before the
    // classification, so no ATIfs message is printed either.
    if (renderer == kGfxRendererNull)
        return true;
    switch (ClassifyProgramText(source))
    {
    case kTextOtherAPI:
        return false;
    case kTextATIfs:
        ReportATIfs();
        return false;
    case kTextGLES3:
        return renderer == kGfxRendererOpenGLES30;
    case kTextGLES:
        return IsGLES20Renderer(renderer);
    case kTextMetal:
        return renderer == kGfxRendererMetal;
    case kTextOther:
        break;
    }
    return true;
}
