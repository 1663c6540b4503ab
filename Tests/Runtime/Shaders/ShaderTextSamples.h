// Shader texts shared by the scanner and parser tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Renderer ids (GfxDeviceRenderer) the parser filters sub-programs for.
enum ParserTestRenderer
{
    kParserRendererGLES20 = 8,
    kParserRendererGLES30 = 11,
    kParserRendererMetal = 16,
};

// Two passes, fixed function and programs, with most of the language in use.
inline constexpr char kRealisticShaderText[] = R"shader(// Two passes, fixed function and programs.
Shader "Custom/Water Surface" {
Properties {
    _Color ("Main Color", Color) = (1,1,1,0.5)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _Shininess ("Shininess", Range (0.01, 1)) = 0.078125
    [HideInInspector] _Offset ("Offset", Vector) = (0, -.5, 1.5, 2)
}
Category {
    Tags { "Queue"="Transparent" "RenderType"="Transparent" }
    SubShader {
        LOD 200
        Pass {
            Name "BASE"
            Blend SrcAlpha OneMinusSrcAlpha
            ZTest LEqual ZWrite Off Cull Back
            ColorMask RGB
            Fog { Mode Exp2 Color (0,0,0,0) Density 0.1 }
            Stencil { Ref 2 Comp Always Pass Replace }
            Material { Diffuse [_Color] Ambient [_Color] Shininess [_Shininess] }
            Lighting On SeparateSpecular On
            ColorMaterial AmbientAndDiffuse
            BindChannels { Bind "Vertex", vertex Bind "texcoord", texcoord0 }
            SetTexture [_MainTex] { constantColor [_Color] combine texture * primary Double, texture alpha }
            SetTexture [_MainTex] { combine previous + constant, previous alpha }
        }
        Pass {
            /* nested /* comment */ still comment */
            Program "vp" {
                SubProgram "gles " {
                    Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
                    Bind "vertex" Vertex
                    Matrix 0 [glstate_matrix_mvp]
                    Vector 4 [_MainTex_ST]
                    "!!GLES
#line 40
attribute vec4 _glesVertex;
void main() { gl_Position = _glesVertex; }"
                }
            }
            #warning check this
        }
    }
}
Fallback "VertexLit"
}
)shader";

// Every prefix of the realistic text, then copies with every `step`-th byte xor-ed with `flipMask`
// and with it zeroed: damaged texts both damaged-text tests start from.
inline std::vector<std::string> CutAndFlippedShaderTexts(size_t step, char flipMask)
{
    const std::string base(kRealisticShaderText);
    std::vector<std::string> corpus;
    for (size_t cut = 0; cut <= base.size(); ++cut)
        corpus.push_back(base.substr(0, cut));
    for (size_t i = 0; i < base.size(); i += step)
    {
        std::string flipped = base;
        flipped[i] = static_cast<char>(flipped[i] ^ flipMask);
        corpus.push_back(flipped);
        std::string zero = base;
        zero[i] = 0;
        corpus.push_back(zero);
    }
    return corpus;
}
