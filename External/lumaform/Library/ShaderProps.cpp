/*
 * Finds the value behind a shader property name and manages the global state these look-ups read.
 * A name is classed first as unset, built-in or ordinary; an ordinary name is sought in the
 * caller's sheet and then in g_GlobalProperties, and a miss ends in a shared default. The value
 * look-ups hand back references or pointers together with the place of the find, which IsPatchable
 * can judge. InitLumaform creates the global sheet and CleanupLumaform releases it; in between and
 * outside that span the look-ups test it for null, so they still answer without it.
 */
#include "External/lumaform/Library/ShaderProps.h"

#include <climits>

#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderLanguage.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

namespace Lumaform
{
// Null before InitLumaform and after CleanupLumaform, so a reader has to test it first.
PropertySheet* g_GlobalProperties = nullptr;

namespace
{
bool gLumaformInitialized = false;

// One shared matrix with static lifetime: GetValueProp returns a pointer into it, which a local
// matrix could not support.
const Matrix4x4f& IdentityMatrix()
{
    static const Matrix4x4f identity;
    return identity;
}

// With kTexDimAny an existing entry is enough, even one without a texture. For a specific
// dimension the entry must also hold a non-zero texture id: a 2D entry with id 0 fails for
// kTexDim2D but passes for kTexDimAny.
bool Qualifies(const TexEnv* env, TextureDimension dim)
{
    return env && (dim == kTexDimAny || (env->GetEffectiveTextureID().m_ID != 0 && env->GetTexDim() == dim));
}

TexEnv& BuiltinTexEnv(const FastPropertyName& name)
{
    return GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(name.BuiltinIndex());
}

// One per dimension code, of that dimension and without a texture. Static storage: the drawing path
// may reach them before InitLumaform (tests, tools) and must not allocate.
TexEnv* DefaultTexEnvs()
{
    // The dimension code is the index, so the initialisers must stay in the order of the enum
    // values.
    static TexEnv envs[kTexDimAny + 1] = {TexEnv(kTexDimNone), TexEnv(kTexDim1D), TexEnv(kTexDim2D),
                                          TexEnv(kTexDim3D),   TexEnv(kTexDimCube), TexEnv(kTexDimAny)};
    return envs;
}

void ResetDefaultTexEnvs()
{
    TexEnv* envs = DefaultTexEnvs();
    for (int dim = kTexDimNone; dim <= kTexDimAny; ++dim)
        envs[dim].SetTextureInfo(TextureID(), TextureDimension(dim), nullptr, nullptr);
}

TexEnv* DefaultTexEnv(TextureDimension dim)
{
    // The comma expression runs the reset on the first call only; the static keeps later calls
    // from wiping the entries again.
    static const bool ready = (ResetDefaultTexEnvs(), true);
    (void)ready;
    // A code outside the table is served by the kTexDimNone entry, so the index stays in bounds
    // and the result is not null.
    return &DefaultTexEnvs()[dim >= kTexDimNone && dim <= kTexDimAny ? int(dim) : int(kTexDimNone)];
}
} // namespace

void InitLumaform()
{
    // A repeated call does nothing, so a changed LOD limit or filled global sheet survives it
    // until CleanupLumaform clears the flag.
    if (gLumaformInitialized)
        return;
    gLumaformInitialized = true;
    g_GlobalMaximumShaderLOD = INT_MAX;
    // A sheet that already exists is kept with its values.
    if (!g_GlobalProperties)
        g_GlobalProperties = new PropertySheet();
    ResetDefaultTexEnvs();
}

void CleanupLumaform()
{
    // The sheet is reference counted: this gives up one reference, and another holder may keep it
    // alive.
    if (g_GlobalProperties)
        g_GlobalProperties->Release();
    g_GlobalProperties = nullptr;
    // A later start makes the global properties again.
    gLumaformInitialized = false;
    // Forget the default textures they drew: they belong to the device of this run.
    ResetDefaultTexEnvs();
    g_LastParsedShaderName.clear();
}

namespace shaderprops
{
namespace
{
// The sheet's value, else the global properties', else null (location 4); ordinary names only.
template <typename T, typename Find>
const T* FindInSheets(const PropertySheet* sheet, PropertyLocation& location, Find find)
{
    // The find callback returns null for "not here", which moves the search on. The result points
    // to whatever the callback found and is not a copy.
    if (sheet)
    {
        if (const T* value = find(*sheet))
        {
            location = kPropLocal;
            return value;
        }
    }
    if (g_GlobalProperties)
    {
        if (const T* value = find(*g_GlobalProperties))
        {
            location = kPropGlobal;
            return value;
        }
    }
    location = kPropNotFound;
    return nullptr;
}

// Unset names, then built-in vectors (a float reads the first component), then the sheets.
template <typename T, typename Find>
const T& LookUpVectorOrFloat(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location,
                             const T& fallback, const T& (*builtin)(const Vector4f&), Find find)
{
    // The order matters: the built-in index is read only after the name is known to be set and
    // built-in.
    if (!name.IsValid())
    {
        location = kPropNoName;
        return fallback;
    }
    if (name.IsBuiltin())
    {
        location = kPropBuiltin;
        // A built-in name of another kind, such as a matrix, gives the fallback but still reports
        // kPropBuiltin.
        if (!name.IsBuiltinVector())
            return fallback;
        return builtin(GetGfxDevice().GetBuiltinParamValues().GetVectorParam(name.BuiltinIndex()));
    }
    const T* value = FindInSheets<T>(sheet, location, find);
    return value ? *value : fallback;
}

const float& FirstComponent(const Vector4f& v) { return v.x; }
const Vector4f& WholeVector(const Vector4f& v) { return v; }
} // namespace

const float& GetFloat(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location)
{
    return LookUpVectorOrFloat<float>(sheet, name, location, PropertySheet::defaultFloat, &FirstComponent,
                                      [&](const PropertySheet& s) { return s.FindFloat(name); });
}

const Vector4f& GetVector(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location)
{
    return LookUpVectorOrFloat<Vector4f>(sheet, name, location, PropertySheet::defaultColor, &WholeVector,
                                         [&](const PropertySheet& s) { return s.FindVector(name); });
}

const float* GetValueProp(const PropertySheet* sheet, const FastPropertyName& name, int maxCount, int* outCount,
                          PropertyLocation& location)
{
    // The identity has 16 floats, so a request for 64 that ends in the fallback reports 16, and a
    // request for 12 reports 12.
    const int identityCount = maxCount < 16 ? maxCount : 16;
    if (!name.IsValid())
    {
        location = kPropNoName;
        *outCount = identityCount;
        return IdentityMatrix().GetPtr();
    }
    if (name.IsBuiltin())
    {
        location = kPropBuiltin;
        *outCount = identityCount;
        if (!name.IsBuiltinMatrix())
            return IdentityMatrix().GetPtr();
        return GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(name.BuiltinIndex()).GetPtr();
    }
    // Both arrays share one index, which keeps each sheet paired with the location reported for
    // it.
    const PropertySheet* sheets[2] = {sheet, g_GlobalProperties};
    const PropertyLocation locations[2] = {kPropLocal, kPropGlobal};
    for (int i = 0; i < 2; ++i)
    {
        if (!sheets[i])
            continue;
        // Asked for 16 floats, a local entry of 4 is passed over and the global sheet is tried.
        // Asked for 40, a local entry of 20 is accepted and outCount becomes 20, so callers must
        // respect outCount.
        const PropertySheet::ValueProperty* value = sheets[i]->FindValueProp(name);
        // Enough floats for what is wanted, or an array longer than any matrix.
        if (!value || (value->count < maxCount && maxCount <= 16))
            continue;
        int count = 0;
        const float* values = sheets[i]->GetValueProp(name, &count);
        location = locations[i];
        *outCount = count < maxCount ? count : maxCount;
        return values;
    }
    location = kPropNotFound;
    *outCount = identityCount;
    return IdentityMatrix().GetPtr();
}

TexEnv* GetTexEnv(const PropertySheet* sheet, const FastPropertyName& name, TextureDimension dim,
                  PropertyLocation& location)
{
    // A built-in texture that does not qualify skips the sheets and goes straight to the default
    // at the end.
    if (name.IsBuiltinTexEnv())
    {
        TexEnv* builtin = &BuiltinTexEnv(name);
        if (Qualifies(builtin, dim))
        {
            location = kPropBuiltin;
            return builtin;
        }
    }
    else if (name.IsValid() && !name.IsBuiltin())
    {
        // Kept even if it does not qualify, because its default texture name is needed below.
        TexEnv* own = sheet ? sheet->GetTexEnv(name) : nullptr;
        if (Qualifies(own, dim))
        {
            location = kPropLocal;
            return own;
        }
        // The sheet's entry exists but does not fit, for example because its texture is unset. Its
        // default texture name, where -1 means none, is then tried before the global entry of the
        // property's own name.
        if (own && own->GetDefaultTextureName() != -1)
        {
            const FastPropertyName fallback(own->GetDefaultTextureName());
            if (fallback.IsBuiltinTexEnv())
            {
                TexEnv* builtin = &BuiltinTexEnv(fallback);
                if (Qualifies(builtin, dim))
                {
                    location = kPropBuiltin;
                    return builtin;
                }
            }
            else if (!fallback.IsBuiltin() && g_GlobalProperties)
            {
                TexEnv* global = g_GlobalProperties->GetTexEnv(fallback);
                if (Qualifies(global, dim))
                {
                    location = kPropGlobal;
                    return global;
                }
            }
        }
        TexEnv* global = g_GlobalProperties ? g_GlobalProperties->GetTexEnv(name) : nullptr;
        if (Qualifies(global, dim))
        {
            location = kPropGlobal;
            return global;
        }
    }
    // Reached also by names that were found with the wrong dimension. The result is a shared
    // entry, so a change made through it would reach other users of that dimension.
    location = name.IsValid() ? kPropNotFound : kPropNoName;
    return DefaultTexEnv(dim);
}

void GetTexEnvInfo(const PropertySheet* sheet, const FastPropertyName& name, TextureDimension& dim,
                   TexGenMode& texGen)
{
    const TexEnv* env = nullptr;
    if (name.IsBuiltinTexEnv())
        env = &BuiltinTexEnv(name);
    else if (name.IsValid() && !name.IsBuiltin())
    {
        // Unlike GetTexEnv, this takes the first entry that exists, whatever its texture or
        // dimension, and does not follow its default texture name.
        env = sheet ? sheet->GetTexEnv(name) : nullptr;
        if (!env && g_GlobalProperties)
            env = g_GlobalProperties->GetTexEnv(name);
    }
    // None: the caller's values stay (the enums hold no "none" value).
    if (!env)
        return;
    dim = env->GetTexDim();
    texGen = TexGenMode(env->GetTexGen());
}

const uint32_t& GetComputeBuffer(const PropertySheet* sheet, const FastPropertyName& name, PropertyLocation& location)
{
    if (!name.IsValid())
    {
        location = kPropNoName;
        return PropertySheet::defaultBuffer;
    }
    // A buffer id of 0 counts as none.
    const uint32_t* value = FindInSheets<uint32_t>(sheet, location, [&](const PropertySheet& s) {
        // Returning null for id 0 lets a global buffer answer when the sheet holds an empty entry.
        const uint32_t* id = s.FindComputeBuffer(name);
        return id && *id != 0 ? id : nullptr;
    });
    return value ? *value : PropertySheet::defaultBuffer;
}
} // namespace shaderprops
} // namespace Lumaform
