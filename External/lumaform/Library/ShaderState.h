#pragma once
// The render state inside a pass and a fixed-function texture stage. The records and their
// operations come with the shader language (issue 41); passes read the fields below.

#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderParser/ParserShader.h"

namespace Lumaform
{
class Program;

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

    bool m_LightingOn = false;
    bool m_SeparateSpecular = false;
    int m_ColorMaterial = 0; // 0 none
    Program* m_Programs[kShaderTypeCount] = {};
};
} // namespace Lumaform
