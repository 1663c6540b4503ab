/*
 * Keeps one pass's render state and programs and sends them to the graphics device.
 * FromParsedShaderState stores the parsed values, each a constant or a property name, and builds
 * device state objects under key 0; SetProgram fills the program slots.
 * FindPropsAffectingStateBlocks records which properties those objects depend on. ApplyShaderState
 * is the drawing path: fog, programs, material and colour, then the objects that belong to the
 * state key. If a value may come from outside the sheet, it computes the key itself and builds
 * missing objects on the spot.
 */
#include "External/lumaform/Library/ShaderState.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/Pass.h"
#include "External/lumaform/Library/Program.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace Lumaform
{
// Used by passes whose own m_FogMode is -1.
int g_GlobalFogMode = kFogDisabled;
// When false, ApplyShaderState leaves the device's stencil state untouched but still sets blend,
// depth and raster state.
bool g_GlobalAllowShaderStencil = true;

namespace
{
const int kGpuProgramKindGlsl = 6;
// Parameter values of one application live here unless they are larger.
const size_t kStackValueBytes = 4096;

// Clamped in floating point first, so values outside the int range convert safely; NaN gives lo.
int ClampToInt(float value, int lo, int hi)
{
    // The negated form is what catches NaN: each comparison with NaN is false, so "value <= lo"
    // would let it through to the cast.
    if (!(value > float(lo)))
        return lo;
    // float(INT_MAX) rounds up to 2147483648, which does not fit an int, so equality must return
    // here. The next lower float, 2147483520, converts without trouble.
    if (value >= float(hi))
        return hi;
    // The fraction is cut off: 2.9 within 0 to 8 gives 2.
    return int(value);
}

int ResolveClamped(const FloatVal& value, const PropertySheet* props, int lo, int hi)
{
    return ClampToInt(ResolveFloat(value, props), lo, hi);
}

// Comparison codes run from 0 to 8 and operation codes from 0 to 7. A property value of 12 becomes
// 8 for comp and 7 for the others, so the device gets codes within these ranges.
void OpToGfx(const ShaderStencilStateDesc::OpDesc& op, const PropertySheet* props, int& comp, int& pass, int& fail,
             int& zFail)
{
    comp = ResolveClamped(op.comp, props, 0, 8);
    pass = ResolveClamped(op.pass, props, 0, 7);
    fail = ResolveClamped(op.fail, props, 0, 7);
    zFail = ResolveClamped(op.zFail, props, 0, 7);
}

// A value is either a name or a constant. For a named one the parsed number is dropped and 0
// stored, so a leftover number does not travel with the name.
FloatVal FromParsed(const FloatVal& parsed)
{
    FloatVal v;
    v.name = parsed.name;
    v.val = parsed.name.IsValid() ? 0.0F : parsed.val;
    return v;
}

ShaderStencilStateDesc::OpDesc FromParsedOp(const ParsedStencilOp& parsed)
{
    ShaderStencilStateDesc::OpDesc op;
    op.comp = FromParsed(parsed.m_Comp);
    op.pass = FromParsed(parsed.m_Pass);
    op.fail = FromParsed(parsed.m_Fail);
    op.zFail = FromParsed(parsed.m_ZFail);
    return op;
}

// The vector's own name stays unset, which makes ResolveVectorProperties read the four components.
VectorVal ConstantVector(float x, float y, float z, float w)
{
    VectorVal v;
    v.x = MakeFloatVal(x);
    v.y = MakeFloatVal(y);
    v.z = MakeFloatVal(z);
    v.w = MakeFloatVal(w);
    return v;
}

// A named value does not count even if its property holds the constant right now, since the
// property can change later.
bool IsConstant(const FloatVal& value, float constant)
{
    return !value.name.IsValid() && value.val == constant;
}
} // namespace

// The location is dropped because the callers need just the number; a property that is found
// nowhere gives the default from GetFloat.
float ResolveFloatProperty(const FastPropertyName& name, const PropertySheet* props)
{
    shaderprops::PropertyLocation location;
    return shaderprops::GetFloat(props, name, location);
}

void ResolveVectorProperties(const VectorVal& value, const PropertySheet* props, float out[4])
{
    // A name for the whole vector wins, and the components are not looked at.
    if (value.m_Name.IsValid())
    {
        shaderprops::PropertyLocation location;
        const Vector4f& v = shaderprops::GetVector(props, value.m_Name, location);
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = v.w;
        return;
    }
    // Components resolve one by one, so a vector may mix constants and float properties.
    for (int i = 0; i < 4; ++i)
        out[i] = ResolveFloat(value[i], props);
}

VectorVal ConvertParserVecVal(const ParserVectorValue& value)
{
    VectorVal out;
    // For a named vector the components keep their defaults, matching the way
    // ResolveVectorProperties ignores them.
    if (value.m_Name.IsValid())
    {
        out.m_Name = value.m_Name;
        return out;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = FromParsed(value.m_Components[i]);
    return out;
}

// The size is in bytes: 4 for a float, 16 for a vector. Unset names have nothing to list, and
// built-in names are served by the device rather than by a sheet.
void AddPropertyToArray(dynamic_array<int>& array, PropertyNamesSet& names, const FastPropertyName& name, int size)
{
    if (!name.IsValid() || name.IsBuiltin())
        return;
    // The set is told about each use with its size, while the array receives each id once.
    names.Add(name.index, size);
    if (std::find(array.begin(), array.end(), name.index) == array.end())
        array.push_back(name.index);
}

void AddVectorPropertyToArray(dynamic_array<int>& array, PropertyNamesSet& names, const ParserVectorValue& value)
{
    if (value.m_Name.IsValid())
    {
        AddPropertyToArray(array, names, value.m_Name, 16);
        return;
    }
    for (const FloatVal& component : value.m_Components)
        AddPropertyToArray(array, names, component.name, 4);
}

// Lists the name once and tells whether its value would have to come from outside the given sheet.
// The answer is worked out for repeats too, so it does not depend on the order of calls.
bool AddPropertyToArray(const PropertySheet* props, dynamic_array<int>& array, const FloatVal& value)
{
    if (!value.name.IsValid() || value.name.IsBuiltin())
        return false;
    if (std::find(array.begin(), array.end(), value.name.index) == array.end())
        array.push_back(value.name.index);
    // Without a sheet, each ordinary name counts as outside.
    return !props || !props->FindFloat(value.name);
}

void ShaderBlendStateDesc::ToGfxBlendState(const PropertySheet* props, GfxBlendState& out) const
{
    // The limits keep a property value from reaching the device as an unknown code: a factor of
    // 12.7 becomes 10, and a negative one becomes 0.
    out.srcBlend = ResolveClamped(srcBlend, props, 0, 10);
    out.dstBlend = ResolveClamped(destBlend, props, 0, 10);
    out.srcBlendAlpha = ResolveClamped(srcBlendAlpha, props, 0, 10);
    out.dstBlendAlpha = ResolveClamped(destBlendAlpha, props, 0, 10);
    // The range reaches 20 because codes 5 to 20 are the logic operations that
    // IsShaderStateSupported checks for.
    out.blendOp = ResolveClamped(blendOp, props, 0, 20);
    out.blendOpAlpha = ResolveClamped(blendOpAlpha, props, 0, 20);
    // Four bits, one per colour channel, so 15 writes all of them.
    out.renderTargetWriteMask = ResolveClamped(renderTargetWriteMask, props, 0, 15);
    out.alphaTest = ResolveClamped(alphaTest, props, 0, 8);
    // Any value other than zero switches it on, 0.5 and negative values included.
    out.alphaToMask = ResolveFloat(alphaToMask, props) != 0.0F ? 1 : 0;
}

void ShaderDepthStateDesc::ToGfxDepthState(const PropertySheet* props, GfxDepthState& out) const
{
    out.depthWrite = ResolveFloat(depthWrite, props) != 0.0F;
    out.depthFunc = ResolveClamped(depthFunc, props, 0, 8);
}

void ShaderRasterStateDesc::ToGfxRasterState(const PropertySheet* props, GfxRasterState& out) const
{
    out.cullMode = ResolveClamped(cullMode, props, 0, 2);
    // The limits are those of int itself, so they only guard the conversion. The bias loses its
    // fraction here, whereas the slope factor stays a float.
    out.depthBias = ResolveClamped(depthBias, props, INT_MIN, INT_MAX);
    out.slopeScaledDepthBias = ResolveFloat(slopeScaledDepthBias, props);
}

bool ShaderStencilStateDesc::OpDesc::IsDefault() const
{
    // Comparison 8 with three operations of 0 is the set that leaves stencilling off. A set with a
    // named value is not default, so it enables stencilling whatever the property holds.
    return IsConstant(comp, 8) && IsConstant(pass, 0) && IsConstant(fail, 0) && IsConstant(zFail, 0);
}

void ShaderStencilStateDesc::ToGfxStencilState(const PropertySheet* props, const GfxRasterState& raster,
                                               GfxStencilState& out) const
{
    // The masks wrap instead of clamping to 255: -1 gives 0xFF and 300 gives 44. The clamp to the
    // int range comes first so that the conversion is defined.
    out.readMask = uint8_t(ResolveClamped(readMask, props, INT_MIN, INT_MAX) & 0xFF);
    out.writeMask = uint8_t(ResolveClamped(writeMask, props, INT_MIN, INT_MAX) & 0xFF);
    const OpDesc* front = &opFront;
    const OpDesc* back = &opBack;
    // opFront and opBack apply unless this set replaces them. With back faces culled it replaces
    // the front set and opBack stays; with front faces culled it is the other way round.
    if (!op.IsDefault())
    {
        // The both-faces set serves the faces that are drawn.
        if (raster.cullMode == kCullOff)
            front = back = &op;
        else if (raster.cullMode == kCullFront)
            back = &op;
        else
            front = &op;
    }
    // A default set writes nothing, and stencilEnable is not cleared here, so out must arrive
    // freshly constructed, as in BuildDeviceStates.
    if (!front->IsDefault())
    {
        OpToGfx(*front, props, out.stencilFuncFront, out.stencilPassOpFront, out.stencilFailOpFront,
                out.stencilZFailOpFront);
        out.stencilEnable = true;
    }
    if (!back->IsDefault())
    {
        OpToGfx(*back, props, out.stencilFuncBack, out.stencilPassOpBack, out.stencilFailOpBack,
                out.stencilZFailOpBack);
        out.stencilEnable = true;
    }
}

ShaderState::ShaderState()
    : m_Color(ConstantVector(0, 0, 0, 1)), m_MatDiffuse(ConstantVector(0, 0, 0, 1)),
      m_MatAmbient(ConstantVector(0, 0, 0, 1)), m_MatSpecular(ConstantVector(0, 0, 0, 1)),
      m_MatEmission(ConstantVector(0, 0, 0, 1)), m_FogEnd(MakeFloatVal(1)), m_FogDensity(MakeFloatVal(1)),
      m_PropsAffectingDeviceStates(kMemShader)
{
    // Fills the cache from the values set above, so a state that has not been parsed can be
    // applied too.
    CacheConstantFixedValues();
}

// All or nothing: one named value among these vectors and floats sends the whole group through the
// sheet at each application. It must run again whenever one of them changes, or drawing would go
// on using the old numbers.
void ShaderState::CacheConstantFixedValues()
{
    const VectorVal* vectors[] = {&m_MatAmbient, &m_MatDiffuse, &m_MatSpecular, &m_MatEmission, &m_Color};
    bool constant = !m_Shininess.name.IsValid() && !m_AlphaTestRef.name.IsValid() && !m_StencilRef.name.IsValid();
    for (const VectorVal* value : vectors)
    {
        // Both kinds of name matter: one for the whole vector and one on a single component.
        constant = constant && !value->m_Name.IsValid();
        for (int i = 0; i < 4; ++i)
            constant = constant && !(*value)[i].name.IsValid();
    }
    m_HasConstantFixed = constant;
    if (!constant)
        return;
    ConstantFixedValues& out = m_ConstantFixed;
    // No sheet is needed, because the check above has ruled out names.
    ResolveVector(m_MatAmbient, nullptr, out.ambient);
    ResolveVector(m_MatDiffuse, nullptr, out.diffuse);
    ResolveVector(m_MatSpecular, nullptr, out.specular);
    ResolveVector(m_MatEmission, nullptr, out.emission);
    ResolveVector(m_Color, nullptr, out.color);
    out.shininess = m_Shininess.val;
    out.alphaRef = m_AlphaTestRef.val;
    // Clamped exactly as in the uncached branch of ApplyShaderState, so both paths give the same
    // reference value.
    out.stencilRef = ClampToInt(m_StencilRef.val, INT_MIN, INT_MAX);
}

ShaderState::~ShaderState() { MainThreadCleanup(); }

// Setting each slot to null makes a second call harmless, which matters because the destructor
// calls this again after an explicit clean-up.
void ShaderState::MainThreadCleanup()
{
    for (Program*& program : m_Programs)
    {
        if (program)
            program->Release();
        program = nullptr;
    }
}

// Takes over the parsed values and reports the properties that are read at each application. The
// last two calls depend on the members being complete.
void ShaderState::FromParsedShaderState(const ParserShaderState& parsed, dynamic_array<int>& passProperties,
                                        PropertyNamesSet& names)
{
    m_AlphaTestRef = FromParsed(parsed.m_AlphaTestRef);
    m_Shininess = FromParsed(parsed.m_Shininess);
    m_Color = ConvertParserVecVal(parsed.m_Color);
    m_MatDiffuse = ConvertParserVecVal(parsed.m_MatDiffuse);
    m_MatAmbient = ConvertParserVecVal(parsed.m_MatAmbient);
    m_MatSpecular = ConvertParserVecVal(parsed.m_MatSpecular);
    m_MatEmission = ConvertParserVecVal(parsed.m_MatEmission);
    m_StencilRef = FromParsed(parsed.m_StencilRef);
    m_Lighting = parsed.m_Lighting;
    m_SeparateSpecular = parsed.m_SeparateSpecular;
    m_FogStart = FromParsed(parsed.m_FogStart);
    m_FogEnd = FromParsed(parsed.m_FogEnd);
    m_FogDensity = FromParsed(parsed.m_FogDensity);
    m_FogColor = ConvertParserVecVal(parsed.m_FogColor);
    m_FogMode = parsed.m_FogMode;
    m_ColorMaterial = parsed.m_ColorMaterial;

    // From here to the stencil sets, the values are baked into device objects. Their names are not
    // added to passProperties; FindPropsAffectingStateBlocks gathers them.
    m_Blend.srcBlend = FromParsed(parsed.m_SrcBlend);
    m_Blend.destBlend = FromParsed(parsed.m_DstBlend);
    m_Blend.srcBlendAlpha = FromParsed(parsed.m_SrcBlendAlpha);
    m_Blend.destBlendAlpha = FromParsed(parsed.m_DstBlendAlpha);
    m_Blend.blendOp = FromParsed(parsed.m_BlendOp);
    m_Blend.blendOpAlpha = FromParsed(parsed.m_BlendOpAlpha);
    m_Blend.renderTargetWriteMask = FromParsed(parsed.m_ColorMask);
    m_Blend.alphaTest = FromParsed(parsed.m_AlphaTestFunc);
    m_Blend.alphaToMask = FromParsed(parsed.m_AlphaToMask);
    m_Depth.depthWrite = FromParsed(parsed.m_ZWrite);
    m_Depth.depthFunc = FromParsed(parsed.m_ZTest);
    m_Raster.cullMode = FromParsed(parsed.m_Culling);
    m_Raster.depthBias = FromParsed(parsed.m_OffsetUnits);
    m_Raster.slopeScaledDepthBias = FromParsed(parsed.m_OffsetFactor);
    m_Stencil.readMask = FromParsed(parsed.m_StencilReadMask);
    m_Stencil.writeMask = FromParsed(parsed.m_StencilWriteMask);
    m_Stencil.op = FromParsedOp(parsed.m_StencilOp);
    m_Stencil.opFront = FromParsedOp(parsed.m_StencilOpFront);
    m_Stencil.opBack = FromParsedOp(parsed.m_StencilOpBack);

    // The names below belong to values sent to the device directly, outside the state objects,
    // which is why the two reference values are among them.
    AddPropertyToArray(passProperties, names, parsed.m_Shininess.name, 4);
    AddVectorPropertyToArray(passProperties, names, parsed.m_Color);
    AddVectorPropertyToArray(passProperties, names, parsed.m_MatDiffuse);
    AddVectorPropertyToArray(passProperties, names, parsed.m_MatAmbient);
    AddVectorPropertyToArray(passProperties, names, parsed.m_MatSpecular);
    AddVectorPropertyToArray(passProperties, names, parsed.m_MatEmission);
    AddPropertyToArray(passProperties, names, parsed.m_FogStart.name, 4);
    AddPropertyToArray(passProperties, names, parsed.m_FogEnd.name, 4);
    AddPropertyToArray(passProperties, names, parsed.m_FogDensity.name, 4);
    AddVectorPropertyToArray(passProperties, names, parsed.m_FogColor);
    AddPropertyToArray(passProperties, names, parsed.m_AlphaTestRef.name, 4);
    AddPropertyToArray(passProperties, names, parsed.m_StencilRef.name, 4);

    CacheConstantFixedValues();
    // In a fresh state this makes the first entry, with key 0. ApplyShaderState falls back on it
    // and IsShaderStateSupported inspects it. Named values take their global value here, or the
    // default if there is none.
    BuildDeviceStates(0, g_GlobalProperties);
}

// The returned pointer goes into m_DeviceStates, so it may dangle once BuildDeviceStates adds an
// entry.
const ShaderState::DeviceStates* ShaderState::FindDeviceStates(unsigned key) const
{
    for (const DeviceStates& entry : m_DeviceStates)
    {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void ShaderState::BuildDeviceStates(unsigned stateKey, const PropertySheet* props)
{
    // A known key keeps its objects without a look at the values, so the same key must stand for
    // the same property values.
    if (FindDeviceStates(stateKey))
        return;
    GfxBlendState blend;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState stencil;
    m_Blend.ToGfxBlendState(props, blend);
    m_Depth.ToGfxDepthState(props, depth);
    m_Raster.ToGfxRasterState(props, raster);
    // The raster state must be resolved first: the stencil conversion reads its cull mode to
    // decide which faces the shared set serves.
    m_Stencil.ToGfxStencilState(props, raster, stencil);
    DeviceStates entry = {stateKey, nullptr, nullptr, nullptr, nullptr};
    // Without a device the entry is still stored, with null objects. Its key then counts as built,
    // and ApplyShaderState skips the setting of state for it.
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        entry.blend = device.CreateBlendState(blend);
        entry.depth = device.CreateDepthState(depth);
        entry.raster = device.CreateRasterState(raster);
        entry.stencil = device.CreateStencilState(stencil);
    }
    m_DeviceStates.push_back(entry);
}

void ShaderState::FindPropsAffectingStateBlocks(const PropertySheet* props, dynamic_array<int>& shaderList)
{
    // Starts afresh, so the result describes only the sheet given in this call.
    m_PropsAffectingDeviceStates.clear();
    m_DependsOnOutsideProperties = false;
    // These values shape the device objects. The alpha and stencil reference values are absent
    // because they are passed along when the objects are set and do not alter them.
    const FloatVal* values[] = {
        &m_Blend.alphaTest,       &m_Blend.srcBlend,          &m_Blend.destBlend,
        &m_Blend.srcBlendAlpha,   &m_Blend.destBlendAlpha,    &m_Blend.renderTargetWriteMask,
        &m_Blend.alphaToMask,     &m_Blend.blendOp,           &m_Blend.blendOpAlpha,
        &m_Depth.depthWrite,      &m_Depth.depthFunc,         &m_Raster.cullMode,
        &m_Raster.depthBias,      &m_Raster.slopeScaledDepthBias, &m_Stencil.readMask,
        &m_Stencil.writeMask,
    };
    bool outside = false;
    // The compound assignment calls the function for each value. A short-circuiting || would stop
    // at the first outside property and leave later names out of the list, and so out of the key.
    for (const FloatVal* value : values)
        outside |= AddPropertyToArray(props, m_PropsAffectingDeviceStates, *value);
    for (const ShaderStencilStateDesc::OpDesc* op : {&m_Stencil.op, &m_Stencil.opFront, &m_Stencil.opBack})
    {
        for (const FloatVal* value : {&op->comp, &op->pass, &op->fail, &op->zFail})
            outside |= AddPropertyToArray(props, m_PropsAffectingDeviceStates, *value);
    }
    m_DependsOnOutsideProperties = outside;
    // shaderList gathers names across calls, so it is extended without duplicates and not cleared.
    for (int id : m_PropsAffectingDeviceStates)
    {
        if (std::find(shaderList.begin(), shaderList.end(), id) == shaderList.end())
            shaderList.push_back(id);
    }
}

uint32_t ShaderState::SetProgram(ShaderType type, Program* program, const Shader* shader)
{
    // A null program leaves the slot as it was.
    if (!program)
        return 0;
    if (!program->IsSupported(shader))
    {
        // The flag is not reset here, so one unsupported program makes IsShaderStateSupported fail
        // even if a later one is accepted.
        m_HasUnsupportedProgram = true;
        return 0;
    }
    // The new reference is taken before the old one is released. If the same program is set twice
    // and the slot holds its last reference, the other order would destroy it.
    program->AddRef();
    if (m_Programs[type])
        m_Programs[type]->Release();
    m_Programs[type] = program;
    return program->ComputeMeshComponentsAndShadows();
}

bool ShaderState::IsShaderStateSupported() const
{
    if (m_HasUnsupportedProgram)
        return false;
    // With no state built there is nothing to hold against the hardware.
    if (m_DeviceStates.empty())
        return true;
    // Only the first entry is examined. Its blend object is null if it was built without a device,
    // and the pass then counts as supported.
    const DeviceBlendState* state = m_DeviceStates[0].blend;
    if (!state)
        return true;
    const GfxBlendState& blend = state->sourceState;
    // These are the factors that multiply a colour by itself: source colour as source factor, or
    // destination colour as destination factor. The crossed pairs do not need the capability.
    const bool colorFactor = blend.srcBlend == kBlendSrcColor || blend.srcBlend == kBlendOneMinusSrcColor ||
                             blend.dstBlend == kBlendDstColor || blend.dstBlend == kBlendOneMinusDstColor;
    if (colorFactor && !gGraphicsCaps.hasColorBlendFactors)
        return false;
    // Separate alpha blending is needed as soon as one alpha setting differs from its colour
    // counterpart; equal settings work on any device.
    if (!gGraphicsCaps.hasSeparateAlphaBlend &&
        (blend.srcBlendAlpha != blend.srcBlend || blend.dstBlendAlpha != blend.dstBlend ||
         blend.blendOpAlpha != blend.blendOp))
        return false;
    // Colour and alpha operations are tested alike, since either one may need the extra hardware
    // support.
    for (int op : {blend.blendOp, blend.blendOpAlpha})
    {
        if ((op == kBlendOpSub || op == kBlendOpRevSub) && !gGraphicsCaps.hasBlendSub)
            return false;
        if ((op == kBlendOpMin || op == kBlendOpMax) && !gGraphicsCaps.hasBlendMinMax)
            return false;
    }
    if (blend.blendOp >= 5 && blend.blendOp <= 20 && !gGraphicsCaps.hasBlendLogicOps)
        return false;
    return true;
}

namespace
{
// The default shader's first programs stand in for a pass whose variants cannot be used. Kept out
// of line: drawing never comes here.
[[gnu::noinline]] void UseDefaultShaderPrograms(Shader* shader, SubProgram* out[kShaderTypeCount])
{
    // Cleared first because some kinds may already have matched: mixing them with the default
    // shader's programs would pair halves that do not belong together.
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
        out[kind] = nullptr;
    const Shader* fallback = Shader::GetDefault();
    const IntShader* fallbackShader = fallback ? fallback->GetLumaformShader() : nullptr;
    if (fallbackShader && !fallbackShader->GetSubShaders().empty())
    {
        const int active = fallbackShader->GetActiveSubShaderIndex();
        const std::vector<SubShader*>& subShaders = fallbackShader->GetSubShaders();
        // The cast turns an index of -1 into a huge number, so a missing active sub-shader falls
        // to the first one, as does an index past the end.
        const SubShader* subShader = subShaders[size_t(active) < subShaders.size() ? size_t(active) : 0];
        if (!subShader->m_Passes.empty())
        {
            const ShaderState& state = subShader->m_Passes[0]->m_State;
            for (int kind = 0; kind < kShaderTypeCount; ++kind)
            {
                const Program* program = state.m_Programs[kind];
                // Takes the first variant without matching keywords, so this step cannot fail for
                // want of a match.
                out[kind] = program && program->GetSubProgramCount() > 0 ? program->GetSubProgram(0) : nullptr;
            }
        }
    }
    // Marks the shader that failed, not the default one, and does so even if no replacement was
    // found.
    Shader::MarkShaderHasErrors(shader);
}
} // namespace

// Inlined into drawing: the variants' repeat answers are a compare each. The kinds with a
// variant go to used in kind order (usually two of the six); returns their count.
[[gnu::always_inline]] inline int ShaderState::MatchSubPrograms(Shader* shader, SubProgram* out[kShaderTypeCount],
                                                                int used[kShaderTypeCount])
{
    // Copied once so that all programs of the pass are matched against the same keywords.
    const ShaderKeywordSet keywords = g_ShaderKeywords;
    bool error = false;
    int usedCount = 0;
    const auto match = [&](int kind) {
        Program* program = m_Programs[kind];
        SubProgram* sub = nullptr;
        if (program)
        {
            ShaderSnippetResult result = kShaderSnippetSuccess;
            sub = program->GetMatchingSubProgram(shader, keywords, result);
            // A null variant alone is not an error, and the slot just stays empty. Only this
            // result code brings in the default shader's programs.
            if (result == 1)
                error = true;
            if (sub)
                used[usedCount++] = kind;
        }
        // Written for empty kinds as well, so callers can pass an uninitialised array.
        out[kind] = sub;
    };
    // Passes almost always hold a vertex and a fragment program only: the other four slots are
    // checked at once instead of one by one.
    if ((uintptr_t(m_Programs[kShaderNone]) | uintptr_t(m_Programs[kShaderGeometry]) |
         uintptr_t(m_Programs[kShaderHull]) | uintptr_t(m_Programs[kShaderDomain])) == 0)
    {
        out[kShaderNone] = out[kShaderGeometry] = out[kShaderHull] = out[kShaderDomain] = nullptr;
        match(kShaderVertex);
        match(kShaderFragment);
    }
    else
    {
        for (int kind = 0; kind < kShaderTypeCount; ++kind)
            match(kind);
    }
    // A GLSL fragment program cannot run without its vertex half.
    const SubProgram* fragment = out[kShaderFragment];
    if (!out[kShaderVertex] && fragment && fragment->GetGpuProgram() &&
        fragment->GetGpuProgram()->GetKind() == kGpuProgramKindGlsl)
        error = true;
    if (!error)
        return usedCount;
    // The replacement rewrites each slot, so the kinds listed so far no longer hold and are
    // gathered again.
    UseDefaultShaderPrograms(shader, out);
    usedCount = 0;
    for (int kind = 0; kind < kShaderTypeCount; ++kind)
    {
        if (out[kind])
            used[usedCount++] = kind;
    }
    return usedCount;
}

void ShaderState::FindSubProgramsToUse(Shader* shader, SubProgram* out[kShaderTypeCount])
{
    // The list of kinds is not wanted here, but MatchSubPrograms needs somewhere to write it.
    int used[kShaderTypeCount];
    MatchSubPrograms(shader, out, used);
}

namespace
{
// The parts of applying a pass that look values up in the sheet, or that few passes reach, are kept
// out of line: the common path then keeps its values in registers.
[[gnu::noinline]] void EnableFog(GfxDevice& device, const ShaderState& state, int fogMode, const PropertySheet* props)
{
    // Fog values are not part of the constant cache, so they are resolved at each application that
    // has fog.
    GfxFogParams fog;
    fog.mode = fogMode;
    fog.start = ResolveFloat(state.m_FogStart, props);
    fog.end = ResolveFloat(state.m_FogEnd, props);
    fog.density = ResolveFloat(state.m_FogDensity, props);
    ResolveVector(state.m_FogColor, props, fog.color);
    device.EnableFog(fog);
}

[[gnu::noinline]] void SetMaterialFromSheet(GfxDevice& device, const ShaderState& state, const PropertySheet* props)
{
    float ambient[4], diffuse[4], specular[4], emission[4];
    ResolveVector(state.m_MatAmbient, props, ambient);
    ResolveVector(state.m_MatDiffuse, props, diffuse);
    ResolveVector(state.m_MatSpecular, props, specular);
    ResolveVector(state.m_MatEmission, props, emission);
    device.SetMaterial(ambient, diffuse, specular, emission, ResolveFloat(state.m_Shininess, props));
}

[[gnu::noinline]] void SetColorFromSheet(GfxDevice& device, const ShaderState& state, const PropertySheet* props)
{
    float color[4];
    ResolveVector(state.m_Color, props, color);
    device.SetColor(color);
}

[[gnu::noinline]] unsigned char* AllocateValues(size_t size)
{
    // The 16-byte alignment equals that of the stack buffers, so the offsets inside a block are
    // aligned in both cases. The block must go back through FreeValues, which names the same
    // memory label.
    return static_cast<unsigned char*>(QUARN_MALLOC_ALIGNED(kMemTempAlloc, size, 16));
}

[[gnu::noinline]] void FreeValues(unsigned char* block) { QUARN_FREE(kMemTempAlloc, block); }

// Every device of this platform takes prepared parameter values; the GLES devices keep one table
// per fog mode.
FogMode ParamsTableFor(const GfxDevice& device)
{
    // One test of a bit per renderer instead of a compare each.
    constexpr uint32_t kPerFogModeRenderers = (1u << 0) | (1u << kGfxRendererOpenGLES20) |
                                              (1u << kGfxRendererOpenGLES20Mobile) | (1u << kGfxRendererOpenGLES30);
    const unsigned renderer = unsigned(device.GetRenderer());
    // The range test comes first because shifting a 32-bit value by 32 or more is undefined. The
    // mode is read back from the device, so fog must be set before the programs are applied, and
    // it is clamped to stay within the tables.
    if (renderer < 32 && ((kPerFogModeRenderers >> renderer) & 1u) != 0)
        return FogMode(std::max(0, std::min(int(kFogModeCount) - 1, device.GetFogParams().mode)));
    // Other renderers share the first table for each fog mode.
    return FogMode(0);
}

const GpuProgramParameters& ReadyParams(GfxThreadableDevice& device, SubProgram* sub, FogMode table)
{
    GpuProgramParameters& params = sub->GetParams(table);
    // Parameters are created on first use with a given table, so later draws pay only for this
    // test. The reference is taken beforehand, so creation has to fill that same table.
    if (params.GetStatus() != GpuProgramParameters::kStatusReady) [[unlikely]]
        device.CreateShaderParameters(sub, table);
    return params;
}

// Each program's values start 16-byte aligned.
size_t AlignedValuesSize(const GpuProgramParameters& params)
{
    // Rounds up to a multiple of 16: 20 bytes take 32, 32 stay 32, and zero or a negative size
    // takes none.
    return (size_t(std::max(0, params.GetValuesSize())) + 15) & ~size_t(15);
}
} // namespace

[[gnu::always_inline]] inline const ChannelAssigns* ShaderState::ApplyPrograms(GfxDevice& device,
                                                                               const PropertySheet* props, Shader* shader)
{
    // The common pass, a vertex and a fragment program and nothing else, goes straight through.
    Program* const vertexProgram = m_Programs[kShaderVertex];
    Program* const fragmentProgram = m_Programs[kShaderFragment];
    // The short path needs both programs, empty slots for the other kinds and a device that is
    // called directly. Anything else goes to ApplyAnyPrograms, which handles each combination.
    if (!vertexProgram || !fragmentProgram || GetGfxThreadingMode() != kGfxThreadingModeDirect ||
        (uintptr_t(m_Programs[kShaderNone]) | uintptr_t(m_Programs[kShaderGeometry]) |
         uintptr_t(m_Programs[kShaderHull]) | uintptr_t(m_Programs[kShaderDomain])) != 0) [[unlikely]]
        return ApplyAnyPrograms(device, props, shader);
    const ShaderKeywordSet keywords = g_ShaderKeywords;
    ShaderSnippetResult result = kShaderSnippetSuccess;
    SubProgram* const vertex = vertexProgram->GetMatchingSubProgram(shader, keywords, result);
    SubProgram* const fragment = fragmentProgram->GetMatchingSubProgram(shader, keywords, result);
    // A missing variant is matched again over there, where the default shader's programs can step
    // in.
    if (!vertex || !fragment) [[unlikely]]
        return ApplyAnyPrograms(device, props, shader);

    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    const FogMode table = ParamsTableFor(device);
    const GpuProgramParameters& vertexParams = ReadyParams(threadable, vertex, table);
    const GpuProgramParameters& fragmentParams = ReadyParams(threadable, fragment, table);
    const size_t vertexSize = AlignedValuesSize(vertexParams);
    const size_t fragmentSize = AlignedValuesSize(fragmentParams);
    // The empty braces set each slot to null, so the kinds this pass lacks are passed to the
    // device as absent.
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const unsigned char* buffers[kShaderTypeCount] = {};
    gpuPrograms[kShaderVertex] = vertex->GetGpuProgram();
    gpuPrograms[kShaderFragment] = fragment->GetGpuProgram();
    params[kShaderVertex] = &vertexParams;
    params[kShaderFragment] = &fragmentParams;
    alignas(16) unsigned char stackValues[kStackValueBytes];
    // Both programs share one block. Sizes of 4000 and 100 round to 4000 and 112, and their sum of
    // 4112 exceeds the 4096 bytes on the stack, so the block is allocated.
    unsigned char* const values =
        vertexSize + fragmentSize > sizeof(stackValues) ? AllocateValues(vertexSize + fragmentSize) : stackValues;
    // A program without values keeps a null buffer instead of a pointer to bytes that were not
    // written.
    if (vertexSize) [[likely]]
    {
        vertexParams.PrepareValues(props, values, values, nullptr, nullptr);
        buffers[kShaderVertex] = values;
    }
    if (fragmentSize) [[likely]]
    {
        // vertexSize is already rounded up, so the fragment values follow the vertex values
        // directly and still start on a 16-byte boundary.
        fragmentParams.PrepareValues(props, values + vertexSize, values + vertexSize, nullptr, nullptr);
        buffers[kShaderFragment] = values + vertexSize;
    }
    // The vertex variant decides which mesh channels are read. The pointer refers to data held by
    // that variant and must not outlive it.
    const ChannelAssigns* channels = &vertex->GetChannels();
    threadable.SetShadersThreadable(channels, gpuPrograms, params, buffers);
    // The values must stay alive through the device call above, so the block is freed only now; a
    // stack buffer needs no freeing.
    if (values != stackValues)
        FreeValues(values);
    return channels;
}

// Any set of programs, variants that fail to match included.
[[gnu::noinline]] const ChannelAssigns* ShaderState::ApplyAnyPrograms(GfxDevice& device, const PropertySheet* props,
                                                                      Shader* shader)
{
    // Left uninitialised because MatchSubPrograms writes each slot; used holds valid entries only
    // up to usedCount.
    SubProgram* subPrograms[kShaderTypeCount];
    int used[kShaderTypeCount];
    const int usedCount = MatchSubPrograms(shader, subPrograms, used);
    // Behind a client device the client prepares the values itself, into its command stream.
    if (GetGfxThreadingMode() != kGfxThreadingModeDirect) [[unlikely]]
    {
        device.SetShadersMainThread(subPrograms, props);
        // A pass without a vertex variant has no channels to report, so callers must accept null.
        return subPrograms[kShaderVertex] ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;
    }

    GfxThreadableDevice& threadable = static_cast<GfxThreadableDevice&>(device);
    const FogMode tableIndex = ParamsTableFor(device);
    GpuProgram* gpuPrograms[kShaderTypeCount] = {};
    const GpuProgramParameters* params[kShaderTypeCount] = {};
    const unsigned char* buffers[kShaderTypeCount] = {};
    // Indexed like used, so the second loop reads them in order.
    const GpuProgramParameters* tables[kShaderTypeCount];
    size_t sizes[kShaderTypeCount];
    size_t total = 0;
    // The first pass over the kinds readies the tables and adds up the sizes, since the block has
    // to be chosen before any value is written.
    for (int i = 0; i < usedCount; ++i)
    {
        const int kind = used[i];
        SubProgram* sub = subPrograms[kind];
        const GpuProgramParameters& table = ReadyParams(threadable, sub, tableIndex);
        gpuPrograms[kind] = sub->GetGpuProgram();
        params[kind] = &table;
        tables[i] = &table;
        sizes[i] = AlignedValuesSize(table);
        total += sizes[i];
    }
    alignas(16) unsigned char stackBuffer[kStackValueBytes];
    unsigned char* const block = total > sizeof(stackBuffer) ? AllocateValues(total) : stackBuffer;
    unsigned char* cursor = block;
    for (int i = 0; i < usedCount; ++i)
    {
        // Skipped before the buffer is set, so a program without values keeps its null pointer and
        // takes no room.
        if (!sizes[i])
            continue;
        // Walks the kinds in the same order as the sizing loop. With sizes 64, 0 and 32, the first
        // program gets offset 0 and the third gets offset 64.
        tables[i]->PrepareValues(props, cursor, cursor, nullptr, nullptr);
        buffers[used[i]] = cursor;
        cursor += sizes[i];
    }
    const ChannelAssigns* channels = subPrograms[kShaderVertex] ? &subPrograms[kShaderVertex]->GetChannels() : nullptr;
    threadable.SetShadersThreadable(channels, gpuPrograms, params, buffers);
    if (block != stackBuffer)
        FreeValues(block);
    return channels;

}


// The caller names the state objects by key; the returned channels come from the vertex variant
// and may be null.
const ChannelAssigns* ShaderState::ApplyShaderState(unsigned stateKey, const PropertySheet* props, Shader* shader)
{
    GfxDevice& device = GetGfxDevice();

    // -1 hands the choice to the global mode; any other value, disabled included, overrides it.
    const int fogMode = m_FogMode == -1 ? g_GlobalFogMode : m_FogMode;
    if (fogMode != kFogDisabled)
        EnableFog(device, *this, fogMode, props);
    else
        device.DisableFog();

    // Must follow the fog calls, because ParamsTableFor reads the device's current fog mode to
    // choose a parameter table.
    const ChannelAssigns* channels = ApplyPrograms(device, props, shader);

    // Kept in a register: the device calls could write this state as far as the compiler knows.
    const bool constantFixed = m_HasConstantFixed;
    device.SetFFLighting(m_Lighting, m_SeparateSpecular, ColorMaterialMode(m_ColorMaterial));
    const ConstantFixedValues& fixed = m_ConstantFixed;
    // The material is sent if lighting is on or a vertex program is present; otherwise the device
    // keeps the one it had. The colour below is sent in either case.
    if (m_Lighting || m_Programs[kShaderVertex])
    {
        if (constantFixed)
            device.SetMaterial(fixed.ambient, fixed.diffuse, fixed.specular, fixed.emission, fixed.shininess);
        else
            SetMaterialFromSheet(device, *this, props);
    }
    if (constantFixed)
        device.SetColor(fixed.color);
    else
        SetColorFromSheet(device, *this, props);

    // The caller's key cannot reflect values from the global properties, so it is replaced by a
    // hash of the current ones. Values seen before find their old entry, and new values build one.
    if (m_DependsOnOutsideProperties)
    {
        stateKey = unsigned(ComputeStateBlockValuesHash(m_PropsAffectingDeviceStates, props));
        BuildDeviceStates(stateKey, props);
    }
    // The first entry answers most passes; otherwise an unbuilt key uses it too.
    const DeviceStates* states = nullptr;
    // Looked up only after the possible build above, since adding an entry can move the array and
    // leave an earlier pointer dangling.
    if (!m_DeviceStates.empty())
    {
        states = &m_DeviceStates[0];
        if (states->key != stateKey)
        {
            if (const DeviceStates* found = FindDeviceStates(stateKey))
                states = found;
        }
    }
    // Entries built while no device existed hold no objects: nothing to set.
    if (states && states->blend)
    {
        float alphaRef;
        if (constantFixed) [[likely]]
            alphaRef = fixed.alphaRef;
        else
            alphaRef = ResolveFloat(m_AlphaTestRef, props);
        // The reference value travels with the call, so a change of it needs no new blend object.
        device.SetBlendState(states->blend, alphaRef);
        device.SetDepthState(states->depth);
        device.SetRasterState(states->raster);
        // The stencil reference is likewise passed at setting time, cached or resolved and then
        // clamped to the int range.
        if (g_GlobalAllowShaderStencil)
            device.SetStencilState(states->stencil, constantFixed
                                                        ? fixed.stencilRef
                                                        : ClampToInt(ResolveFloat(m_StencilRef, props), INT_MIN, INT_MAX));
    }
    return channels;
}

// One program of any kind that supports shadows is enough; a pass without programs gives false.
bool ShaderState::GetSupportsFullForwardShadows() const
{
    for (const Program* program : m_Programs)
    {
        if (program && program->GetSupportsShadows())
            return true;
    }
    return false;
}
} // namespace Lumaform
