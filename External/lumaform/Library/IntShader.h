#pragma once
// The run-time form of one parsed shader: its sub-shaders (best first, then the fallback's), the
// sub-shader that runs and the one serving each render path under the level-of-detail limit, the
// render queue, the default properties, fallback and dependencies.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Utilities/dynamic_array.h"

class Shader;
class ShaderErrors;
template<class T> class PPtr;

namespace Lumaform
{
class PropertySheet;
class SubShader;
struct ParserShader;

extern int g_GlobalMaximumShaderLOD;

enum
{
    kRenderPathCount = 4, // vertex-lit, lightmapped vertex-lit, forward, deferred lighting
    kGeometryQueue = 2000,
};

class IntShader
{
public:
    typedef std::vector<std::pair<std::string, std::string>> Dependencies; // (name, shader name)

    IntShader();
    ~IntShader();
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    typedef std::vector<PPtr<Shader> > ShaderDependencies;

    // The internal shader of a parse tree (memory label Shader): fallback name, dependencies,
    // sub-shaders and default properties.
    static IntShader* CreateFromParsedShader(const ParserShader& parsed, ShaderDependencies& dependencies, bool baked,
                                             ShaderErrors& errors, Shader* shader);

    void MainThreadCleanup();
    void PostLoad();
    // Appends copies of the fallback's sub-shaders, or reports the fallback missing.
    void ResolveFallback(const ParserShader& parsed, Shader* shader, ShaderDependencies& dependencies, bool baked,
                         ShaderErrors& errors);
    // Looks up the declared dependencies, removes the sub-shaders the device cannot run, then collects
    // channels and state-block properties.
    void LinkShader(ShaderDependencies& dependencies, bool baked, ShaderErrors& errors);
    // Creates the device states of every pass for the property values the key hashes.
    void CreateStateBlocksForKey(unsigned key, const PropertySheet* props);

    // With activeOnly the active sub-shader's value, else the first sub-shader's that has the tag; -1.
    int GetTag(int tag, bool activeOnly) const;
    int GetRenderQueue(int subShader) const;
    // Null when no dependency has that name.
    const char* GetDependency(const std::string& name) const;
    // A copy of the default properties (memory label Shader), owned by the caller.
    PropertySheet* MakeProperties() const;

    std::vector<SubShader*>& GetSubShaders() { return m_SubShaders; }
    const std::vector<SubShader*>& GetSubShaders() const { return m_SubShaders; }
    int GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    int GetRenderPathSubShader(int path) const { return m_RenderPathSubShaders[path]; }
    int GetRenderQueue() const { return m_RenderQueue; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector; }
    void SetMaximumLOD(int lod) { m_MaximumLOD = lod; }
    int GetMaximumLOD() const { return m_MaximumLOD; }
    const dynamic_array<int>& GetStateBlockProperties() const { return m_StateBlockProperties; }
    // Takes the sheet's reference.
    void SetProperties(PropertySheet* properties);
    PropertySheet* GetProperties() const { return m_Properties; }
    std::string& GetFallbackName() { return m_FallbackName; }
    const std::string& GetCustomEditorName() const { return m_CustomEditorName; }
    Dependencies& GetDependencies() { return m_Dependencies; }

private:
    std::vector<SubShader*> m_SubShaders;
    int m_RenderPathSubShaders[kRenderPathCount];
    int m_ActiveSubShader = 0;
    int m_RenderQueue = kGeometryQueue;
    int m_MaximumLOD = -1;
    bool m_IgnoreProjector = false;
    dynamic_array<int> m_StateBlockProperties;
    PropertySheet* m_Properties = nullptr;
    std::string m_FallbackName;
    std::string m_CustomEditorName;
    Dependencies m_Dependencies;
};

// "BACKGROUND", "GEOMETRY", "ALPHATEST", "TRANSPARENT", "OVERLAY" in any letter case, each with an
// optional signed decimal offset. False, queue unchanged, for anything else or an offset that does
// not fit.
bool ParseQueueAndOffset(const std::string& text, int& queue);
} // namespace Lumaform
