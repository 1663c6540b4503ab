/*
 * Fills the capability record from the current context's strings, limits and extensions. Extension
 * queries, from here and from plug-ins, go through one kept copy of the extension list, read at
 * the first query that gets a string and held until ForgetGLExtensions drops it. A context must
 * therefore be current at the first query, and the copy must be dropped when another context takes
 * over. InitCapsCommonGLES ends by publishing a pointer into the caller's record, so that record
 * must outlive whoever reads the global.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/SystemInfo.h"

#include <GLES2/gl2.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>

namespace
{
const GLenum kGLMaxSamples = 0x8D57;

// A copy, not the driver's pointer: the string dies with the context that gave it.
std::optional<std::string> gExtensions;

std::string GLStringOrUnknown(GLenum name)
{
    const char* text = gles::GetGLString(name);
    return text ? std::string(text) : std::string("<unknown>");
}

bool IsBlank(char c)
{
    return c == ' ';
}

// "OpenGL ES <n> rest" gives "rest"; anything else "n/a".
std::string DriverDetailFromVersion(const std::string& version)
{
    const char* const prefixes[2] = {"OpenGL", "ES"};
    size_t pos = 0;
    for (int word = 0; word < 3; ++word)
    {
        while (pos < version.size() && IsBlank(version[pos]))
            ++pos;
        if (pos >= version.size())
            return "n/a";
        // The first two words need only begin with their prefix and the third only with a digit,
        // so "ES-CM" and "3.0" both pass.
        if (word < 2 ? version.compare(pos, strlen(prefixes[word]), prefixes[word]) != 0
                     : !isdigit(static_cast<unsigned char>(version[pos])))
            return "n/a";
        while (pos < version.size() && !IsBlank(version[pos]))
            ++pos;
    }
    if (pos >= version.size())
        return "n/a";
    // Exactly one blank is dropped: "OpenGL ES 3.0 build 7" gives "build 7", and a version ending
    // in a single blank gives an empty string.
    return version.substr(pos + 1);
}

// Rounds up and keeps exact powers: 3000 gives 4096, 4096 stays, and zero or less gives 1.
// InitCapsCommonGLES thus turns 3000 MB of memory into 1024 MB of video memory. The value must not
// exceed 1 << 30, the largest power of two an int holds.
int NextPowerOfTwo(int value)
{
    int power = 1;
    while (power < value)
        power <<= 1;
    return power;
}
} // namespace

bool QueryAnyExtension(std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        if (QueryExtension(name))
            return true;
    }
    return false;
}

bool FindGLExtension(const char* extensions, const char* name)
{
    if (!extensions || !name || !*name || strchr(name, ' '))
        return false;
    const size_t length = strlen(name);
    // A hit inside a longer name must not end the search: in "GL_EXT_debug_marker GL_EXT_debug"
    // the first hit for "GL_EXT_debug" is followed by '_', and only the second counts.
    for (const char* found = strstr(extensions, name); found; found = strstr(found + 1, name))
    {
        // The test for the start of the list comes first, so found[-1] is not read in front of the
        // string.
        const bool startsWord = found == extensions || found[-1] == ' ';
        const bool endsWord = found[length] == '\0' || found[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool QueryExtension(const char* name)
{
    // An empty optional means not read yet; an empty list the driver did return is kept and not
    // asked for again.
    if (!gExtensions)
    {
        const char* text = gles::GetGLString(GL_EXTENSIONS);
        if (!text)
            return false;
        gExtensions = text;
    }
    return FindGLExtension(gExtensions->c_str(), name);
}

namespace gles
{
void ForgetGLExtensions()
{
    gExtensions.reset();
}
} // namespace gles

extern "C" int QuarnHasRenderingAPIExtension(const char* name)
{
    return QueryExtension(name) ? 1 : 0;
}

void InitCapsCommonGLES(GraphicsCaps* caps)
{
    caps->vendorId = 0;
    caps->rendererId = 0;
    caps->rendererName = GLStringOrUnknown(GL_RENDERER);
    caps->vendorName = GLStringOrUnknown(GL_VENDOR);
    caps->driverVersion = GLStringOrUnknown(GL_VERSION);
    caps->driverDetail = DriverDetailFromVersion(caps->driverVersion);
    caps->fixedVersion = caps->driverVersion;

    // Unknown memory keeps the default rather than claiming no video memory at all.
    if (const int memoryMB = systeminfo::GetPhysicalMemoryMB(); memoryMB > 0)
        caps->videoMemoryMB = float(NextPowerOfTwo(memoryMB) / 4);

    // The local has the namespace's name, but lookup before :: ignores variables, so
    // gles::GetGLInteger below still reaches the namespace.
    GraphicsCapsGLES& gles = caps->gles;
    gles::GetGLInteger(GL_MAX_VERTEX_ATTRIBS, &gles.maxAttributes);
    gles::GetGLInteger(GL_MAX_VARYING_VECTORS, &gles.maxVaryings);
    gles::GetGLInteger(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, &gles.maxVertexTextureUnits);
    // A query enum already in the record wins over the default. It and hasMultiSample must be set
    // before this call, because the sample limit is read only when hasMultiSample is true.
    if (gles.maxSamplesQuery == 0)
        gles.maxSamplesQuery = kGLMaxSamples;
    if (caps->hasMultiSample)
        gles::GetGLInteger(GLenum(gles.maxSamplesQuery), &gles.maxSamples);

    const std::string& renderer = caps->rendererName;
    gles.isPVR = renderer.find("PowerVR") != std::string::npos;
    gles.isMali = renderer.find("Mali") != std::string::npos;
    gles.isAdreno = renderer.find("Adreno") != std::string::npos;
    gles.isTegra = renderer.find("Tegra") != std::string::npos;
    gles.isIntel = renderer.find("Intel") != std::string::npos;
    caps->clearAfterDiscard = true;

    static const ExtFuncGLES kNoEntries;
    const ExtFuncGLES& ext = gExtFuncGLES ? *gExtFuncGLES : kNoEntries;
    gles.hasDebugMarkers = QueryExtension("GL_EXT_debug_marker") && ext.glPushGroupMarker && ext.glPopGroupMarker;
    gles.hasAlphaTestQCOM = QueryExtension("GL_QCOM_alpha_test") && ext.glAlphaFuncQCOM;
    gles.hasDebugKHR = QueryExtension("GL_KHR_debug") && ext.glDebugMessageControl && ext.glDebugMessageCallback;
    gles.avoidPartialBufferUpdates = false;
    gles.forceVBOForDynamicVertices = false;

    printf_console("Renderer: %s\n", caps->rendererName.c_str());
    printf_console("Vendor:   %s\n", caps->vendorName.c_str());
    printf_console("Version:  %s\n", caps->driverVersion.c_str());
    if (const char* extensions = gles::GetGLString(GL_EXTENSIONS))
        DebugTextLineByLine(extensions);
    else
        printf_console("glGetString(GL_EXTENSIONS) - failure");

    g_GraphicsCapsGLES = &caps->gles;
}
