/*
 * Carries a material's values between three places: the saved maps, the serialized data and the
 * run-time sheet that a shader declares. Defaults and another sheet's entries only fill names
 * missing from the maps, so a value already saved is never overwritten by either.
 * AssignDefinedPropertiesTo goes the other way and writes saved values over those of the run-time
 * sheet, but only for names that sheet already has. Colours stay unconverted in the maps and in
 * the file, and the conversion to linear happens only on that last step.
 */
#include "Runtime/Shaders/QuarnPropertySheet.h"

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/TexEnv.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/SerializeMathTypes.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

using Lumaform::FastPropertyName;

// Files store the name text; reading interns it.
template<>
struct SerializeTraits<FastPropertyName>
{
    static const char* GetTypeString() { return "FastPropertyName"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 4;
    // The object in memory is an interned name, not its text, so arrays of it cannot be stored as
    // raw bytes.
    static constexpr bool kIsBlockCopyable = false;

    template<class TransferFunction>
    static void Transfer(FastPropertyName& data, TransferFunction& transfer)
    {
        // When writing, the text is filled before the transfer; when reading, the transfer fills
        // it and Init interns it afterwards. The three steps therefore cannot change places.
        std::string text;
        if constexpr (TransferFunction::kIsWriting)
            text = data.GetName();
        transfer.Transfer(text, "name");
        if constexpr (TransferFunction::kIsReading)
            data.Init(text.c_str());
    }
};

namespace
{
// Written in the order of the names' text, so a file does not depend on the interning order.
template<class TransferFunction, class Map>
void TransferSavedMap(TransferFunction& transfer, Map& map, const char* name)
{
    if constexpr (TransferFunction::kIsWriting)
    {
        // A vector is used because another std::map would put the entries back into its own key
        // order. The "map" type string passed below keeps the stored type the same as for the map
        // itself, which is what the other branch reads into.
        std::vector<std::pair<FastPropertyName, typename Map::mapped_type> > sorted;
        sorted.reserve(map.size());
        for (const auto& entry : map)
            sorted.emplace_back(entry.first, entry.second);
        // strcmp orders by byte value, so capitals come before an underscore and an underscore
        // before small letters.
        std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
            return std::strcmp(a.first.GetName(), b.first.GetName()) < 0;
        });
        transfer.TransferWithTypeString(sorted, name, "map");
    }
    else
        transfer.Transfer(map, name);
}
} // namespace

template<class TransferFunction>
void QuarnPropertySheet::QuarnTexEnv::Transfer(TransferFunction& transfer)
{
    // The texture is stored first although it is the last member of the struct; the stored order
    // is the one given here.
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void QuarnPropertySheet::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferSavedMap(transfer, m_TexEnvs, "m_TexEnvs");
    TransferSavedMap(transfer, m_Floats, "m_Floats");
    TransferSavedMap(transfer, m_Colors, "m_Colors");
}

QUARN_INSTANTIATE_TEMPLATE_TRANSFER(QuarnPropertySheet)

void QuarnPropertySheet::AddNewLumaformProps(const Lumaform::PropertySheet& defaults)
{
    // emplace does nothing when the name is already present, which is what lets a saved value win
    // over the shader's default.
    for (const auto& entry : defaults.GetFloatsMap())
        m_Floats.emplace(FastPropertyName(entry.first), entry.second);

    // A texture's scale-and-offset and texel-size vectors are not colours of their own.
    std::set<const Vector4f*> companions;
    // Companions are recognised by address: each texture entry points at its two vectors inside
    // the sheet's vector map, and the loop after this one skips the entries at those addresses.
    // Comparing values instead would also drop unrelated vectors that happen to be equal.
    for (const auto& entry : defaults.GetTexEnvsMap())
    {
        companions.insert(entry.second.scaleOffsetValue);
        companions.insert(entry.second.texelSizeValue);
    }
    for (const auto& entry : defaults.GetVectorMap())
    {
        if (companions.count(&entry.second) != 0)
            continue;
        const Vector4f& v = entry.second;
        // Plain vectors and colours share this map, with x, y, z, w kept as r, g, b, a and no
        // conversion.
        m_Colors.emplace(FastPropertyName(entry.first), ColorRGBAf(v.x, v.y, v.z, v.w));
    }

    for (const auto& entry : defaults.GetTexEnvsMap())
    {
        const FastPropertyName name(entry.first);
        if (m_TexEnvs.count(name) != 0)
            continue;
        QuarnTexEnv saved;
        // Without a texEnv the entry keeps its initial scale of 1, 1 and offset of 0, 0.
        if (entry.second.texEnv)
        {
            Matrix4x4f matrix;
            entry.second.texEnv->PrepareMatrix(-1, &defaults, matrix);
            const float* m = matrix.GetPtr();
            // Scale sits on the diagonal and offset in the last column of a matrix stored by
            // columns. A scale of 2, 3 with offset 0.5, 0.25 gives m[0] = 2, m[5] = 3, m[12] = 0.5
            // and m[13] = 0.25. m_Texture is left unset.
            saved.m_Scale = Vector2f(m[0], m[5]);
            saved.m_Offset = Vector2f(m[12], m[13]);
        }
        m_TexEnvs.emplace(name, saved);
    }
}

void QuarnPropertySheet::AssignDefinedPropertiesTo(Lumaform::PropertySheet& sheet) const
{
    // The loops walk the sheet's names rather than the saved ones, so saved values that this
    // shader does not declare stay in the maps without reaching the sheet.
    for (const auto& entry : sheet.GetFloatsMap())
    {
        const FloatMap::const_iterator saved = m_Floats.find(FastPropertyName(entry.first));
        if (saved != m_Floats.end())
            sheet.SetFloat(saved->first, saved->second);
    }

    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // Names first: setting a vector may add companion entries to the map being walked.
    std::vector<int> vectorNames;
    for (const auto& entry : sheet.GetVectorMap())
        vectorNames.push_back(entry.first);
    for (int index : vectorNames)
    {
        const FastPropertyName name(index);
        const ColorMap::const_iterator saved = m_Colors.find(name);
        if (saved == m_Colors.end())
            continue;
        ColorRGBAf color = saved->second;
        // Only names tagged as colours are converted. A tagged 0.5 becomes roughly 0.21 in linear
        // space, while an untagged vector holding 0.5 is passed on unchanged.
        if (linear && sheet.GetColorTag(name))
            color = GammaToLinearSpace(color);
        sheet.SetVector(name, color.r, color.g, color.b, color.a);
    }

    // Textures come after the vectors, so a saved colour that shares a companion vector's name
    // cannot overwrite the placement set here.
    std::vector<int> textureNames;
    for (const auto& entry : sheet.GetTexEnvsMap())
        textureNames.push_back(entry.first);
    for (int index : textureNames)
    {
        const FastPropertyName name(index);
        const TexEnvMap::const_iterator saved = m_TexEnvs.find(name);
        if (saved == m_TexEnvs.end())
            continue;
        Texture* texture = saved->second.m_Texture;
        // The texture is not tested first, so a null one is handed over too, together with its
        // scale and offset.
        sheet.SetTextureWithPlacement(name, texture, saved->second.m_Scale, saved->second.m_Offset);
    }
}

void QuarnPropertySheet::AddNewSerializedProps(const QuarnPropertySheet& other)
{
    for (const auto& entry : other.m_Floats)
        m_Floats.emplace(entry);
    for (const auto& entry : other.m_Colors)
        m_Colors.emplace(entry);
    for (const auto& entry : other.m_TexEnvs)
        m_TexEnvs.emplace(entry);
}
