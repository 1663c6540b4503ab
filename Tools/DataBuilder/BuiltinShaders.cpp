#include "Tools/DataBuilder/BuiltinShaders.h"

#include <cstring>

namespace
{
// Drawn for anything that cannot run: one unlit pass in a colour no real material uses.
const char kErrorShader[] = R"shader(Shader "Hidden/Internal-ErrorShader" {
    SubShader {
        Pass {
            Fog { Mode Off }
            Lighting Off
            ZWrite On
            Cull Back
            Color (1, 0, 1, 1)
        }
    }
}
)shader";

// Clears by drawing a quad in the vertex colour. Pass index bits: 1 colour, 2 depth, 4 stencil.
const char kClearShader[] = R"shader(Shader "Hidden/Internal-Clear" {
    SubShader {
        Tags { "Queue"="Overlay" }
        Pass {
            Name "NOTHING"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
        }
        Pass {
            Name "COLOR"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
        }
        Pass {
            Name "DEPTH"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
        }
        Pass {
            Name "COLORDEPTH"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
        }
        Pass {
            Name "STENCIL"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
            Stencil { Ref 0 Comp Always Pass Replace }
        }
        Pass {
            Name "COLORSTENCIL"
            ZTest Always ZWrite Off Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
            Stencil { Ref 0 Comp Always Pass Replace }
        }
        Pass {
            Name "DEPTHSTENCIL"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            ColorMask 0
            Stencil { Ref 0 Comp Always Pass Replace }
        }
        Pass {
            Name "COLORDEPTHSTENCIL"
            ZTest Always ZWrite On Cull Off Fog { Mode Off } Lighting Off
            BindChannels { Bind "vertex", vertex Bind "color", color }
            Stencil { Ref 0 Comp Always Pass Replace }
        }
    }
}
)shader";
} // namespace

const char* GetBuiltinShaderText(const char* resourceName)
{
    if (std::strcmp(resourceName, "Internal-ErrorShader.shader") == 0)
        return kErrorShader;
    if (std::strcmp(resourceName, "Internal-Clear.shader") == 0)
        return kClearShader;
    return nullptr;
}
