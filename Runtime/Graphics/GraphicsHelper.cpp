/*
 * Clears the current render target and sets fixed-function blend, material, colour and fog state.
 * Clear compares the viewport with the target size, then uses either the device's own clear or a
 * quad drawn with the screen-clear shader. The setters share one pattern: while the device
 * records, they pass values and property sheet on together; otherwise they resolve each value at
 * once and give the device plain floats. The functions keep no state of their own and fetch the
 * device on each call.
 */
#include "Runtime/Graphics/GraphicsHelper.h"

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/ShaderState.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// One pass for each combination of the three clear flags, so a masked flags value from 0 to 7 is a
// valid pass index.
const size_t kClearShaderPassCount = 8;
} // namespace

void GraphicsHelper::Clear(unsigned flags, const float* color, float depth, int stencil)
{
    GfxDevice& device = GetGfxDevice();
    int viewport[4];
    device.GetViewport(viewport);
    // The origin counts as well as the size: a viewport of target size that starts at (10, 0) is
    // not the whole target.
    const bool wholeTarget = viewport[0] == 0 && viewport[1] == 0 && viewport[2] == device.GetCurrentTargetWidth() &&
                             viewport[3] == device.GetCurrentTargetHeight();
    if (gGraphicsCaps.hasViewportClear || wholeTarget)
        device.Clear(flags, color, depth, stencil);
    else
        ClearByDrawingQuad(flags, color, depth, stencil);
}

// The depth and stencil arguments are unnamed because nothing here reads them. color must point to
// four floats even when flags leaves out colour, since the quad reads it regardless.
void GraphicsHelper::ClearByDrawingQuad(unsigned flags, const float* color, float, int)
{
    Shader* shader = Shader::GetScreenClearShader();
    Lumaform::IntShader* lumaform = shader ? shader->GetLumaformShader() : nullptr;
    if (!lumaform || lumaform->GetSubShaders().empty())
        return;
    const int subShader = shader->GetActiveSubShaderIndex();
    // The cast turns a negative index into a huge one, so this single comparison rejects both ends
    // before the subshader is indexed.
    if (size_t(subShader) >= lumaform->GetSubShaders().size() ||
        lumaform->GetSubShaders()[size_t(subShader)]->m_Passes.size() != kClearShaderPassCount)
        return;
    GfxDevice& device = GetGfxDevice();
    // The flags serve directly as the pass index: colour and stencil, 1 + 4, draw with pass 5.
    // Higher bits are masked off.
    shader->SetPass(subShader, int(flags & 7), 0, nullptr);

    // With wireframe on, only the quad's edges would be drawn and its inside left uncleared, so it
    // is off for the draw and put back afterwards.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    {
        DeviceMVPMatricesState savedMatrices(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        device.ImmediateVertex(0.0f, 0.0f, -100.0f);
        device.ImmediateVertex(0.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 1.0f, -100.0f);
        device.ImmediateVertex(1.0f, 0.0f, -100.0f);
        device.ImmediateEnd();
    }
    device.SetWireframe(wireframe);
}

void GraphicsHelper::SetBlendState(const DeviceBlendState* state, const FloatVal& alphaRef,
                                   const Lumaform::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
        device.RecordSetBlendState(state, alphaRef, props);
    else
        device.SetBlendState(state, Lumaform::ResolveFloat(alphaRef, props));
}

void GraphicsHelper::SetMaterial(const VectorVal& ambient, const VectorVal& diffuse, const VectorVal& specular,
                                 const VectorVal& emissive, const FloatVal& shininess,
                                 const Lumaform::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetMaterial(ambient, diffuse, specular, emissive, shininess, props);
        return;
    }
    float values[4][4];
    Lumaform::ResolveVector(ambient, props, values[0]);
    Lumaform::ResolveVector(diffuse, props, values[1]);
    Lumaform::ResolveVector(specular, props, values[2]);
    Lumaform::ResolveVector(emissive, props, values[3]);
    device.SetMaterial(values[0], values[1], values[2], values[3], Lumaform::ResolveFloat(shininess, props));
}

void GraphicsHelper::SetColor(const VectorVal& color, const Lumaform::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    if (device.IsRecording())
    {
        device.RecordSetColor(color, props);
        return;
    }
    float value[4];
    Lumaform::ResolveVector(color, props, value);
    device.SetColor(value);
}

void GraphicsHelper::EnableFog(FogMode fogMode, const FloatVal& fogStart, const FloatVal& fogEnd,
                               const FloatVal& fogDensity, const VectorVal& fogColor,
                               const Lumaform::PropertySheet* props)
{
    GfxDevice& device = GetGfxDevice();
    // The fog mode is a plain value in both paths; only the distances, density and colour may need
    // the property sheet.
    if (device.IsRecording())
    {
        device.RecordEnableFog(fogMode, fogStart, fogEnd, fogDensity, fogColor, props);
        return;
    }
    GfxFogParams fog;
    fog.mode = fogMode;
    Lumaform::ResolveVector(fogColor, props, fog.color);
    fog.start = Lumaform::ResolveFloat(fogStart, props);
    fog.end = Lumaform::ResolveFloat(fogEnd, props);
    fog.density = Lumaform::ResolveFloat(fogDensity, props);
    device.EnableFog(fog);
}
