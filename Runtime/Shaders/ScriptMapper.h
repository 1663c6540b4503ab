#pragma once

// The shader name registry (global manager, context slot 4): shaders by their declared names, read
// from the global settings. Also the lookup the shader language uses while it links a shader: the
// registry, or for a baked shader only its own dependency list; and the table of old built-in names.

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeTraits.h"

class Shader;
namespace Quarn
{
class Material;
}

// Each shader with its name; the name index is rebuilt after reading.
class NameToObjectMap
{
public:
    typedef std::map<PPtr<Shader>, std::string> ObjectToName;

    QUARN_DECLARE_SERIALIZE(NameToObjectMap)

    // Of the shaders registered under exactly `name`, the first that resolves; a later one replaces it
    // unless it is hidden and not saved.
    Shader* Find(const std::string& name) const;
    void Rebuild();
    void Add(Shader* shader, const std::string& name);

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

private:
    ObjectToName m_ObjectToName;
    std::multimap<std::string, PPtr<Shader> > m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(ScriptMapper, GlobalGameManager)

    ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // The registry keeps no shader alive when unused assets are unloaded.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // By name, then by the current name of an old built-in name; null when neither is registered.
    Shader* FindShader(const std::string& name) const;
    // Registers a shader (the settings are built from code).
    void AddShader(Shader* shader, const std::string& name);

    NameToObjectMap& GetShaders() { return m_Shaders; }

protected:
    ~ScriptMapper() override;

private:
    NameToObjectMap m_Shaders;
};

void RegisterClass_ScriptMapper();
ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();
// The material of a built-in hidden shader, made on first use and kept in `slot` by id; made again
// when the mapper names another shader now (the old one unloaded with its engine would draw as the
// error shader). Null while the mapper has no such shader.
Quarn::Material* BuiltinShaderMaterial(PPtr<Quarn::Material>& slot, const char* shaderName, int hideFlags);

// The current name of an old built-in shader name, or null.
const char* GetNonLegacyShaderName(const std::string& name);

// The shader the shader language links to: with `baked` only among `dependencies` (by declared
// name or its old name), else from the registry, appended to `dependencies` once. A shader in the
// middle of its own parse counts as missing (a fallback or dependency cycle). Keeps the last parsed
// shader name.
Shader* FindLumaformShader(const std::string& name, std::vector<PPtr<Shader> >& dependencies, bool baked);
// Parses a shader whose internal shader was dropped, keeping the last parsed shader name.
void ParseShaderIfNeeded(Shader* shader);
