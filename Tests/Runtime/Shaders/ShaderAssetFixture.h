// The engine with shaders, the shader name registry and materials on the recording device; shaders
// are made from source text, the error and clear shaders as built-in resources.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

inline constexpr const char kErrorShaderText[] =
    "Shader \"Hidden/Internal-ErrorShader\" { SubShader { Pass { Color (1, 0, 1, 1) } } }";

class ShaderAssetFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EngineBootstrapOptions options;
        options.classIDs = {ClassID_Shader, ClassID_ScriptMapper, ClassID_Material};
        m_Engine = std::make_unique<ScopedEngine>(options);
        SetGfxDevice(&m_Device);
        m_Caps = gGraphicsCaps;
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        m_Log = std::make_unique<LogCapture>();
    }

    void TearDown() override
    {
        CleanupShaders();
        m_Log.reset();
        gGraphicsCaps = m_Caps;
        SetGfxDevice(nullptr);
        m_Engine.reset();
    }

    // A shader object with the text as its script (not parsed).
    static Shader& NewUnparsedShader(const std::string& text, int instanceID = 0)
    {
        Shader& shader =
            *static_cast<Shader*>(Object::Produce(ClassID_Shader, instanceID, kMemBaseObject, kObjectCreateLocked));
        shader.SetScriptDontDirty(text);
        return shader;
    }

    // Parsed; registered under `name` when one is given.
    Shader& NewShader(const std::string& text, const char* name = nullptr)
    {
        Shader& shader = NewUnparsedShader(text);
        shader.SetScript(text);
        if (name)
            m_Mapper->AddShader(&shader, name);
        return shader;
    }

    // The error shader (and an empty clear shader) as built-in resources, loaded as the default.
    Shader& InstallErrorShader()
    {
        BuiltinResourceManager& builtin = GetBuiltinResourceManager();
        // Rows in name order.
        NewUnparsedShader("", builtin.RegisterResourceInternal(68, "Internal-Clear.shader", "Shader"));
        Shader& error = NewUnparsedShader(
            kErrorShaderText, builtin.RegisterResourceInternal(17, "Internal-ErrorShader.shader", "Shader"));
        error.SetScript(kErrorShaderText);
        Shader::LoadDefaultShaders();
        return error;
    }

    // What printf_console wrote, without the log's own echo.
    std::string ConsoleLines() const
    {
        std::string text;
        for (const CapturedConsoleWrite& write : m_Log->ConsoleWrites())
        {
            if (write.type == LogType_Debug)
                text += write.text;
        }
        return text;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    RecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    ScriptMapper* m_Mapper = nullptr;
    std::unique_ptr<LogCapture> m_Log;
};
