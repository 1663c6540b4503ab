#pragma once

// The shader asset: the source text in the shader language and its run-time form (an internal
// shader). Also the engine-wide shader services: the error shader that stands in for anything that
// cannot run, the screen-clear shader, the shaders that failed while drawing and the rebuild of all
// shaders after the device lost its resources.

#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/TextAsset.h"

class ChannelAssigns;
namespace Lumaform
{
class IntShader;
class Pass;
class PropertySheet;
}
namespace Quarn { class Material; }

class Shader : public TextAsset
{
    REGISTER_DERIVED_CLASS(Shader, TextAsset)

    Shader(MemLabelId label, ObjectCreationMode mode);
    // Registers the shaders' rebuild with the device's resource reload.
    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    // The declared shader name, not the asset's.
    char const* GetName() const override { return m_ShaderName.c_str(); }
    bool SetScript(const std::string& text) override;
    using TextAsset::SetScript;
    const std::string& GetScriptClassName() const override { return m_ShaderName; }

    void Parse(const char* text, size_t length);
    void PostLoad();

    const ChannelAssigns* SetPass(int subShader, int pass, unsigned stateKey, const Lumaform::PropertySheet* props);
    Lumaform::Pass* GetShadowCasterPassToUse(int subShader) const;
    Lumaform::Pass* GetShadowCollectorPassToUse(int subShader) const;
    // The first shadow pass of any sub-shader, or null.
    Lumaform::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    Lumaform::Pass* GetShadowCollectorPass() const { return m_ShadowCollectorPass; }
    int GetActiveSubShaderIndex() const;
    int GetSubShaderWithTagValue(int tag, int value) const;
    bool IsSupported() const;
    // A copy of the default properties, owned by the caller.
    Lumaform::PropertySheet* MakeProperties() const;
    // The shader a declared dependency names, or null.
    Shader* GetDependency(const std::string& name);

    Lumaform::IntShader* GetLumaformShader() const { return m_Shader; }
    bool IsParsePending() const { return m_ParsePending; }
    // Between the start and the end of its own parse: lookups treat it as missing.
    bool IsBeingParsed() const { return m_BeingParsed; }
    std::vector<PPtr<Shader> >& GetDependencies() { return m_Dependencies; }
    bool GetShaderIsBaked() const { return m_ShaderIsBaked; }
    void SetShaderIsBaked(bool baked) { m_ShaderIsBaked = baked; }

    // The error shader (loaded from the built-in resources on first use), or null.
    static Shader* GetDefault();
    static Shader* GetScreenClearShader();
    static void LoadDefaultShaders();
    static void UnloadDefaultLumaformShader();
    // Frees the device objects (GPU programs, texture combiners) of every live shader's passes,
    // the default internal shader's included; engine shut-down, while the device still exists.
    static void ReleaseAllDeviceObjects();
    static void DeleteAllShaders(std::vector<int>& ids);
    static void RecreateAllShaders(const std::vector<int>& ids);
    static void ReloadAllShaders();
    static void InvalidateAllDisplayLists();
    static void MarkShaderHasErrors(Shader* shader);
    static void HandleShadersWithErrors();

protected:
    ~Shader() override;

private:
    void DropInternalShader();

    Lumaform::IntShader* m_Shader;
    Lumaform::Pass* m_ShadowCasterPass = nullptr;
    Lumaform::Pass* m_ShadowCollectorPass = nullptr;
    std::string m_ShaderName;
    std::vector<PPtr<Shader> > m_Dependencies;
    bool m_ShaderIsBaked = false;
    bool m_ParsePending = false;
    bool m_BeingParsed = false;
};

void RegisterClass_Shader();
// Engine shut-down: the default internal shader, then the shader library.
void CleanupShaders();
// The first pass of any sub-shader whose light mode is `type`, or null.
Lumaform::Pass* FindLightModePass(Lumaform::IntShader* shader, int type);
