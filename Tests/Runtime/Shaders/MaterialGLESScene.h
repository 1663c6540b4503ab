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
    void Start(GfxDevice& device);
    // The catalogue classes of the process's engine, when a test needs more than shaders and
    // materials; set before registering the real classes: a different set restarts the engine.
    static void SetEngineClassIDs(const std::vector<int>& classIDs);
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
