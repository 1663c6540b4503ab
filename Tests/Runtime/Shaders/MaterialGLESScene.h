// Materials over shaders parsed from text on an OpenGL ES device, shared by the material drawing
// tests and benchmarks: one engine per process (restarted when a fixture asks for other classes),
// the error shader as a built-in resource for each device, and the shaders and materials a test
// makes, destroyed while the device still lives.
#pragma once

#include <string>
#include <vector>

class GfxDevice;
class Shader;
namespace Quarn
{
class Material;
}

class MaterialGLESScene
{
public:
    // The classes of the process's engine: catalogue classes by id, and an entry that leaves the
    // callbacks of the real classes a test needs, called once for each engine made (a class left
    // again while the engine lives would be registered twice). A different set restarts the engine.
    struct EngineClasses
    {
        std::vector<int> catalogueIDs;
        void (*registerRealClasses)() = nullptr;
    };
    // Shaders, script mapper and materials.
    static EngineClasses DefaultEngineClasses();

    void Start(GfxDevice& device, const EngineClasses& classes = DefaultEngineClasses());
    void Stop(GfxDevice& device);

    // A material of a new shader made from the text.
    Quarn::Material& NewMaterial(const std::string& shaderText);

    // A GLSL pass (both versions) painting _Color over positions taken through the MVP matrix, with
    // the pass commands given; the shader declares _Color (0, 1, 0, 1), _Src 1 and _Dst 0.
    static std::string ColorShaderText(const std::string& passCommands);

private:
    Shader* m_ErrorShader = nullptr;
    std::vector<Shader*> m_Shaders;
    std::vector<Quarn::Material*> m_Materials;
};
