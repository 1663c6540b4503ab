/*
 * Gives light effect tests an engine that knows the needed classes, with render settings already
 * in place. The fixture states its classes first, then its set-up makes a RenderSettings object
 * and puts it in the engine context, and its tear-down empties the context slots again. A test
 * that needs an additive shader found by name calls the helper in its body, after set-up.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"

EngineBootstrapOptions LightAndMaterialEngineOptions()
{
    RegisterClass_Camera();
    RegisterClass_GraphicsSettings();
    RegisterClass_Light();
    RegisterClass_Shader();
    RegisterClass_Material();
    return ProbeEngineOptions(
        {ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light, ClassID_Shader, ClassID_Material, ClassID_ScriptMapper});
}

EngineBootstrapOptions LightEffectsTest::Options() const
{
    // The result of the base call is dropped, so the list returned below has to name Camera,
    // GraphicsSettings and Light itself.
    LightEngineTest::Options();
    RegisterClass_RenderSettings();
    RegisterClass_HaloManager();
    RegisterClass_Flare();
    RegisterClass_FlareLayer();
    RegisterClass_Shader();
    RegisterClass_Material();
    RegisterClass_ScriptMapper();
    RegisterClass_Texture2D();
    return ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light, ClassID_RenderSettings,
                               ClassID_HaloManager, ClassID_Flare, ClassID_FlareLayer, ClassID_Shader,
                               ClassID_Material, ClassID_ScriptMapper, ClassID_Texture2D});
}

void LightEffectsTest::SetUp()
{
    LightEngineTest::SetUp();
    m_Settings = &Make<RenderSettings>(ClassID_RenderSettings);
    m_Settings->Reset();
    SetManagerPtrInContext(kRenderSettings, m_Settings);
}

void LightEffectsTest::TearDown()
{
    // Both slots are emptied before the base tear-down, and the mapper slot even when no test
    // filled it.
    SetManagerPtrInContext(kRenderSettings, nullptr);
    SetManagerPtrInContext(kScriptMapper, nullptr);
    LightEngineTest::TearDown();
}

void LightEffectsTest::AddAdditiveShader(const char* name)
{
    ScriptMapper& mapper = Make<ScriptMapper>(ClassID_ScriptMapper);
    SetManagerPtrInContext(kScriptMapper, &mapper);
    Shader& shader = Make<Shader>(ClassID_Shader);
    // A failed parse returns from this helper only, before the shader is added; the calling test
    // runs on.
    ASSERT_TRUE(shader.SetScript("Shader \"" + std::string(name) + "\" { SubShader { Pass { Blend One One } } }"));
    mapper.AddShader(&shader, name);
}
