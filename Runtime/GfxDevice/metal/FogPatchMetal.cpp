/*
 * Splices fog into shader source by plain text search: each step finds the first occurrence of a
 * fixed marker string and inserts text at a place found from it. Both patches go from the fog
 * structure to the function parameter, the varying and the statements before the return. They stop
 * at the first missing marker, with earlier insertions left in the string.
 */
#include "Runtime/GfxDevice/metal/FogPatchMetal.h"

#include "Runtime/Utilities/Word.h"

namespace
{
const char kUniformParameter[] = "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]";
const char kReturn[] = "return _mtl_o;";
const int kVertexFogBuffer = 6;
const int kFragmentFogBuffer = 1;

bool InsertBefore(std::string& source, const char* marker, const std::string& text)
{
    const size_t at = source.find(marker);
    if (at == std::string::npos)
        return false;
    source.insert(at, text);
    return true;
}

std::string FogParameter(int buffer)
{
    // The trailing comma and space let the text sit directly ahead of the existing uniform
    // parameter.
    return Format("constant metalFogStruct& _mtl_fog [[buffer(%d)]], ", buffer);
}
} // namespace

bool InsertFogVaryingMetal(std::string& source, bool isVertex)
{
    const size_t structure = source.find(isVertex ? "struct xlatMtlShaderOutput {" : "struct xlatMtlShaderInput {");
    if (structure == std::string::npos)
        return false;
    // Searched from the structure's start, so the close of an earlier structure is not taken.
    const size_t end = source.find("};", structure);
    if (end == std::string::npos)
        return false;
    source.insert(end, "  half fogVar;\n");
    return true;
}

bool PatchVertexShaderFogMetal(std::string& source, int fogMode)
{
    if (!InsertBefore(source, "vertex xlatMtlShaderOutput", "struct metalFogStruct { float4 fogParams; };\n"))
        return false;
    if (!InsertBefore(source, kUniformParameter, FogParameter(kVertexFogBuffer)))
        return false;
    // The fog statements read gl_Position.z, so the source has to declare it; modes without a
    // computation are held to this too.
    if (!InsertFogVaryingMetal(source, true) || source.find("float4 gl_Position [[position]]") == std::string::npos)
        return false;
    const char* computation = "";
    switch (fogMode)
    {
    case 1:
        // With start 10 and end 110, EnableFog gives z = -0.01 and w = 1.1: the factor is 1 at
        // position z 10, 0.5 at 60 and 0 at 110.
        computation = "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n";
        break;
    case 2:
        computation = "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
                      "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    case 3:
        computation = "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
                      "  _patchFog = _patchFog * _patchFog;\n"
                      "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n";
        break;
    default: break;
    }
    return InsertBefore(source, kReturn, computation);
}

bool PatchPixelShaderFogMetal(std::string& source)
{
    if (!InsertBefore(source, "fragment xlatMtlShaderOutput", "struct metalFogStruct { half4 fogColor; };\n"))
        return false;
    if (!InsertBefore(source, kUniformParameter, FogParameter(kFragmentFogBuffer)))
        return false;
    if (!InsertFogVaryingMetal(source, false) || source.find("half4 _glesFragData_0 [[color(0)]]") == std::string::npos)
        return false;
    // A factor of 1 keeps the shader's colour and 0 gives the pure fog colour; alpha is left
    // alone.
    return InsertBefore(source, kReturn,
                        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, "
                        "_mtl_i.fogVar);\n");
}
