#pragma once

// Materials: a shader with property values. The saved properties hold what was authored (colours in
// gamma space); the run-time sheet is built from the shader's defaults and the saved values in the
// active colour space, and is what passes read.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class ChannelAssigns;
class Matrix4x4f;
class Shader;
class Texture;
class ThreadSharedObject;
namespace Lumaform
{
class PropertySheet;
}

namespace Quarn
{
class Material : public NamedObject
{
    REGISTER_DERIVED_CLASS(Material, NamedObject)

public:
    Material(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetRuntimeMemorySize() const override;

    // Drops the run-time sheet (engine clean-up, before the shaders go).
    void ClearProperties();

    // ---- Shader and keywords
    // The referenced shader, else the default (error) shader.
    Shader* GetShader() const;
    PPtr<Shader> GetShaderPPtr() const { return m_Shader; }
    // With a shader: stores it and rebuilds the properties; with none: only clears the reference.
    void SetShader(Shader* shader);
    const std::vector<QuarnStr>& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetShaderKeywords(const std::vector<QuarnStr>& keywords);
    const ShaderKeywordSet& GetShaderKeywordSet() const { return m_ShaderKeywordSet; }
    void BuildShaderKeywordSet();

    int GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int queue) { m_CustomRenderQueue = queue; }
    // The override when it is 0 or more, else the shader's queue.
    int GetActualRenderQueue() const;
    int GetPassCount() const;
    // The tag's value from the material's own shader, else the default value.
    std::string GetTag(const std::string& tag, bool activeSubShaderOnly, const std::string& defaultValue) const;

    // ---- Properties
    void BuildProperties();
    void UpdateHashes();
    void UpdateHashesOnPropertyChange(Lumaform::FastPropertyName name);

    // Setters change a saved value only when the name is already saved.
    void SetFloat(Lumaform::FastPropertyName name, float value);
    void SetColor(Lumaform::FastPropertyName name, const ColorRGBAf& color);
    void SetColorIndexed(Lumaform::FastPropertyName name, int index, float value);
    void SetMatrix(Lumaform::FastPropertyName name, const Matrix4x4f& matrix);
    void SetTexture(Lumaform::FastPropertyName name, Texture* texture);
    void SetTextureOffset(Lumaform::FastPropertyName name, const Vector2f& offset);
    void SetTextureScale(Lumaform::FastPropertyName name, const Vector2f& scale);
    void SetTextureScaleAndOffsetIndexed(Lumaform::FastPropertyName name, int index, float value);

    // Getters build the run-time sheet when it is missing, hence not const.
    float GetFloat(const Lumaform::FastPropertyName& name);
    // Colours and vectors alike; colours come back in gamma space.
    ColorRGBAf GetColor(const Lumaform::FastPropertyName& name);
    Texture* GetTexture(const Lumaform::FastPropertyName& name);
    bool HasProperty(const Lumaform::FastPropertyName& name);

    // Takes the other material's saved values and run-time sheet; shader and keywords stay.
    void CopyPropertiesFromMaterial(Material& other);
    void ApplyMaterialPropertyDrawers() {}

    const QuarnPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    QuarnPropertySheet& GetWritableSavedProperties() { return m_SavedProperties; }
    // Null until built.
    const Lumaform::PropertySheet* GetProperties() const { return m_Properties; }
    const Lumaform::PropertySheet& GetPropertiesBuilt();

    // ---- Pass set-up: the vertex channels of the applied pass, or null when nothing can be applied.
    const ChannelAssigns* SetPass(int pass, int subShader = 0);
    const ChannelAssigns* SetPassWithShader(int pass, Shader* shader, int subShader);
    const ChannelAssigns* SetShadowCasterPass(int subShader);
    const ChannelAssigns* SetShadowCasterPassWithShader(Shader* shader, int subShader);
    const ChannelAssigns* SetShadowCollectorPass(int subShader);
    const ChannelAssigns* SetShadowCollectorPassWithShader(Shader* shader, int subShader);

    uint32_t GetStateKey() const { return m_StateKey; }
    uint32_t GetShadowCasterHash() const { return m_ShadowCasterHash; }
    uint32_t GetShadowCollectorHash() const { return m_ShadowCollectorHash; }
    bool IsDisplayListDirty() const { return m_DisplayListDirty; }
    int GetOwner() const { return m_Owner; }

    void InvalidateDisplayLists();
    // A texture it shows changed its mip bias or UV scale: recorded passes are stale.
    void SetDisplayListDirty() { m_DisplayListDirty = true; }

    // ---- Making materials
    static Material* CreateMaterial(Shader& shader, int hideFlags);
    static Material* CreateMaterial(const Material& source, int hideFlags);
    static Material* GetDefault();
    static Material* GetDefaultDiffuseMaterial();
    // A material that belongs to the owner alone: the given one when it already is the owner's,
    // otherwise a new copy made for the owner.
    static Material* GetInstantiatedMaterial(Material* material, Object& owner, bool allowInEditMode);
    // How procedural materials (a module above this one) make their copy for instantiation.
    static void SetProceduralCloneFunction(Material* (*clone)(Material& source));

    // Pass-hash and state-key computations since start-up (profiling and tests).
    static int GetHashComputationCount();

protected:
    ~Material() override;

private:
    // Cached display lists of one sub-shader; nothing records into them yet, they are only released.
    struct CachedSubShader
    {
        std::vector<ThreadSharedObject*> passes;
        ThreadSharedObject* shadowCaster = nullptr;
        ThreadSharedObject* shadowCollector = nullptr;
    };

    void ReleaseProperties();
    void EnsurePropertiesBuilt();
    // The referenced shader, or null.
    Shader* OwnShader() const;
    // The material's own shader with an internal shader, or null (the default shader is not used).
    Shader* GetOwnShaderWithInternal() const;
    const ChannelAssigns* ApplyShadowPass(Shader* shader, int subShader, bool caster);

    PPtr<Shader> m_Shader;
    Lumaform::PropertySheet* m_Properties = nullptr;
    bool m_DisplayListDirty = false;
    std::vector<CachedSubShader> m_DisplayLists;
    int m_CustomRenderQueue = -1;
    int m_Owner = 0;
    QuarnPropertySheet m_SavedProperties;
    std::vector<QuarnStr> m_ShaderKeywords;
    ShaderKeywordSet m_ShaderKeywordSet;
    uint32_t m_ShadowCollectorHash = 0;
    uint32_t m_ShadowCasterHash = 0;
    uint32_t m_StateKey = 0;
};
} // namespace Quarn

void RegisterClass_Material();
