#pragma once
// The render state inside a pass and a fixed-function texture stage. The records and their
// operations come with the shader language (issue 41); passes read the fields below.

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

class ChannelAssigns;
class Shader;

namespace Lumaform
{
class Program;
class PropertySheet;

struct TextureBinding
{
    FastPropertyName m_TextureName;
    FastPropertyName m_MatrixName;
};

class ShaderState
{
public:
    bool IsShaderStateSupported() const;
    void MainThreadCleanup();
    // Fog, programs with their values, lighting and the device states prepared for the key; the
    // vertex sub-program's channels, null without a vertex program.
    const ChannelAssigns* ApplyShaderState(unsigned stateKey, const PropertySheet* props, Shader* shader);
    // Creates the device states for the property values the key hashes.
    void BuildDeviceStates(unsigned stateKey, const PropertySheet* props);

    bool m_LightingOn = false;
    bool m_SeparateSpecular = false;
    int m_ColorMaterial = 0; // 0 none
    Program* m_Programs[kShaderTypeCount] = {};
};
} // namespace Lumaform
