#include "Tests/Runtime/Shaders/MaterialGLESScene.h"

#include "External/lumaform/Library/IntShader.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

namespace
{
const char kErrorShaderText[] = "Shader \"Hidden/Internal-ErrorShader\" { SubShader { Pass { Cull Off ZTest Always Color (1, 0, 1, 1) } } }";

ScopedEngine* gEngine = nullptr;
MaterialGLESScene::EngineClasses gEngineMadeWith;
int gErrorShaderID = 0;

bool SameClasses(const MaterialGLESScene::EngineClasses& a, const MaterialGLESScene::EngineClasses& b)
{
    return a.catalogueIDs == b.catalogueIDs && a.registerRealClasses == b.registerRealClasses;
}

// One engine while the fixtures ask for the same classes: the GLES layer keeps names it interned
// while the run time was up.
int ErrorShaderID(const MaterialGLESScene::EngineClasses& classes)
{
    // A catalogue stand-in of a class the fixture registers for real would stay in place: restart.
    if (gEngine != nullptr && !SameClasses(gEngineMadeWith, classes))
    {
        delete gEngine;
        gEngine = nullptr;
    }
    if (gEngine == nullptr)
    {
        if (classes.registerRealClasses != nullptr)
            classes.registerRealClasses();
        EngineBootstrapOptions options;
        options.classIDs = classes.catalogueIDs;
        gEngine = new ScopedEngine(options);
        gEngineMadeWith = classes;
        gErrorShaderID =
            GetBuiltinResourceManager().RegisterResourceInternal(17, "Internal-ErrorShader.shader", "Shader");
    }
    return gErrorShaderID;
}
} // namespace

MaterialGLESScene::EngineClasses MaterialGLESScene::DefaultEngineClasses()
{
    EngineClasses classes;
    classes.catalogueIDs = {ClassID_Shader, ClassID_ScriptMapper, ClassID_Material};
    return classes;
}

void MaterialGLESScene::Start(GfxDevice&, const EngineClasses& classes)
{
    const int id = ErrorShaderID(classes);
    m_ErrorShader = static_cast<Shader*>(Object::Produce(ClassID_Shader, id, kMemBaseObject, kObjectCreateLocked));
    m_ErrorShader->SetScript(kErrorShaderText);
    Shader::LoadDefaultShaders();
}

void MaterialGLESScene::Stop(GfxDevice&)
{
    for (Quarn::Material* material : m_Materials)
        DestroySingleObject(material);
    // Destroying an object does not free its device objects: the shaders free theirs first.
    for (Shader* shader : m_Shaders)
    {
        shader->MainThreadCleanup();
        DestroySingleObject(shader);
    }
    m_Materials.clear();
    m_Shaders.clear();
    if (m_ErrorShader)
    {
        // Its internal shader is the default one, which the shader's own clean-up leaves alone.
        if (Lumaform::IntShader* internal = m_ErrorShader->GetLumaformShader())
            internal->MainThreadCleanup();
        DestroySingleObject(m_ErrorShader);
    }
    m_ErrorShader = nullptr;
    CleanupShaders();
}

Quarn::Material& MaterialGLESScene::NewMaterial(const std::string& shaderText)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
    shader->SetScript(shaderText);
    m_Shaders.push_back(shader);
    m_Materials.push_back(Quarn::Material::CreateMaterial(*shader, 0));
    return *m_Materials.back();
}

std::string MaterialGLESScene::ColorShaderText(const std::string& passCommands)
{
    return QuarnTest::GfxDeviceGLESHarness::ColorShaderText(
        "_Src (\"Source\", Float) = 1 _Dst (\"Destination\", Float) = 0", passCommands);
}
