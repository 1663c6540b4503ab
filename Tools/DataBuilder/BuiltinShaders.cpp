/*
 * Keeps the source text of the built-in shaders as string constants and packs some of them into
 * the built-in resource file. Texts with GLSL programs are assembled from macros, so one program
 * body serves both the "gles" and the "gles3" entry. GetBuiltinShaderText maps a resource name to
 * its text and passes names it does not know to the pre-pass shaders. WriteBuiltinResources looks
 * its texts up through that function, serializes a temporary shader object for each, adds a sprite
 * material, light resources, a font and a skin, then sorts all objects by id and writes them as
 * one file.
 */
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/BuiltinFont.h"
#include "Tools/DataBuilder/BuiltinSkin.h"
#include "Tools/DataBuilder/LightResources.h"
#include "Tools/DataBuilder/PrePassShaders.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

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

// The camera's depth textures, rendered by shader replacement with the "RenderType" tag: one
// sub-shader per render type the game's shaders use, fog off. Depth alone writes no colour worth
// reading; depth-normals packs the view normal (stereographic) and the 0-1 linear depth into RGBA.
#define QUARN_GLSL_BOTH(glsl) \
    "SubProgram \"gles \" { \"!!GLES\n" glsl "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" glsl "\" }\n"

// One string carries both stages; the VERTEX and FRAGMENT conditions pick the half that is
// compiled. The closing newline matters: QUARN_GLSL_BOTH puts the program's closing quote straight
// after this text, and "#endif" has to end its own line. The fragment stage writes plain zero
// because the result wanted here is the depth buffer.
#define QUARN_DEPTH_GLSL \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "void main() { gl_FragColor = vec4(0.0); }\n" \
    "#endif\n"

// View space looks down negative z, so z is negated before _ProjectionParams.w scales it. Depth is
// split over two channels: 0.5 gives fract(0.5) = 0.5 and fract(127.5) = 0.5, then x becomes 0.5 -
// 0.5 / 255 = 0.498, and a reader gets 0.5 back from x + y / 255. Without that subtraction the
// second channel would be counted twice. A normal facing the viewer, (0, 0, 1), encodes to (0.5,
// 0.5), and (1, 0, 0) to about (0.78, 0.5). Any change here must be matched where the texture is
// decoded.
#define QUARN_DEPTH_NORMAL_GLSL \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec3 _glesNormal;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "uniform mat4 glstate_matrix_modelview0;\n" \
    "uniform mat4 glstate_matrix_invtrans_modelview0;\n" \
    "uniform vec4 _ProjectionParams;\n" \
    "varying vec4 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n" \
    "  xlv_TEXCOORD0.xyz = mat3(glstate_matrix_invtrans_modelview0) * _glesNormal;\n" \
    "  xlv_TEXCOORD0.w = -(glstate_matrix_modelview0 * _glesVertex).z * _ProjectionParams.w;\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "varying highp vec4 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  highp vec3 n = normalize(xlv_TEXCOORD0.xyz);\n" \
    "  highp vec2 enc = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;\n" \
    "  highp vec2 depth = fract(vec2(1.0, 255.0) * xlv_TEXCOORD0.w);\n" \
    "  depth.x -= depth.y / 255.0;\n" \
    "  gl_FragColor = vec4(enc, depth);\n" \
    "}\n" \
    "#endif\n"

// Written as ordinary quoted lines, not as a raw string, because the program comes from a macro
// and macros are not expanded inside a raw string. The compiler joins the neighbouring literals
// into one text. Macros expand where they are used, so the helper macros may be undefined only
// after the last constant that needs them.
const char kDepthTextureShader[] =
    "Shader \"Hidden/Camera-DepthTexture\" {\n"
    "    SubShader {\n"
    "        Tags { \"RenderType\"=\"Opaque\" }\n"
    "        Pass {\n"
    "            Fog { Mode Off }\n"
    "            Program \"vp\" {\n" QUARN_GLSL_BOTH(QUARN_DEPTH_GLSL) "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

// Same frame as the depth-only text with the packing program in it. Fog has to stay off and no
// blending may be added: either would alter the channels, and they hold packed numbers, not a
// colour.
const char kDepthNormalTextureShader[] =
    "Shader \"Hidden/Camera-DepthNormalTexture\" {\n"
    "    SubShader {\n"
    "        Tags { \"RenderType\"=\"Opaque\" }\n"
    "        Pass {\n"
    "            Fog { Mode Off }\n"
    "            Program \"vp\" {\n" QUARN_GLSL_BOTH(QUARN_DEPTH_NORMAL_GLSL) "            }\n"
    "        }\n"
    "    }\n"
    "}\n";
#undef QUARN_GLSL_BOTH
#undef QUARN_DEPTH_GLSL
#undef QUARN_DEPTH_NORMAL_GLSL
// Halos: the vertex colour weighted by the render settings' fall-off texture, added to the scene.
const char kHaloShader[] = R"shader(Shader "Hidden/Internal-Halo" {
    SubShader {
        Tags { "RenderType"="Overlay" }
        Pass {
            ZWrite Off Cull Off Lighting Off Fog { Mode Off }
            Blend SrcAlpha One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_HaloFalloff] { combine primary, texture }
        }
    }
}
)shader";

// Lens flares: the flare texture tinted by the vertex colour, added to the scene.
const char kFlareShader[] = R"shader(Shader "Hidden/Internal-Flare" {
    SubShader {
        Tags { "RenderType"="Overlay" }
        Pass {
            ZWrite Off ZTest Always Cull Off Lighting Off Fog { Mode Off }
            Blend One One
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_FlareTexture] { combine texture * primary }
        }
    }
}
)shader";

// Particles: the vertex colour times the current sheet cell, blended toward the next cell (the
// tangent's xy) by the tangent's z, alpha-blended over the scene. A program: the blend between
// two cells needs the tangent stream, which texture stages cannot read.
#define QUARN_PARTICLE_GLSL \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesColor;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "attribute vec4 _glesTANGENT;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "varying mediump vec3 xlv_TEXCOORD1;\n" \
    "void main() {\n" \
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n" \
    "  xlv_COLOR = _glesColor;\n" \
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n" \
    "  xlv_TEXCOORD1 = _glesTANGENT.xyz;\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "varying mediump vec3 xlv_TEXCOORD1;\n" \
    "void main() {\n" \
    "  lowp vec4 t = mix(texture2D(_MainTex, xlv_TEXCOORD0), texture2D(_MainTex, xlv_TEXCOORD1.xy), xlv_TEXCOORD1.z);\n" \
    "  gl_FragColor = xlv_COLOR * t;\n" \
    "}\n" \
    "#endif\n"
// The third tangent component is the weight of the next cell: at 0.25 the result is three quarters
// of the current cell and one quarter of the next, and at 0 the next cell has no effect. The mix
// covers alpha as well, so the outline fades from cell to cell too. Depth writes are off so that
// one translucent particle does not cut out those drawn later behind it; culling is off so that a
// quad shows from both sides.
const char kParticleShader[] = "Shader \"Particles/Sheet Blended\" {\n"
                               "    Properties {\n"
                               "        _MainTex (\"Particle Texture\", 2D) = \"white\" {}\n"
                               "    }\n"
                               "    SubShader {\n"
                               "        Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Transparent\" }\n"
                               "        Pass {\n"
                               "            Cull Off Lighting Off ZWrite Off Fog { Mode Off }\n"
                               "            Blend SrcAlpha OneMinusSrcAlpha\n"
                               "            Program \"vp\" {\n"
                               "SubProgram \"gles \" { \"!!GLES\n" QUARN_PARTICLE_GLSL "\" }\n"
                               "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_PARTICLE_GLSL "\" }\n"
                               "            }\n"
                               "        }\n"
                               "    }\n"
                               "}\n";
#undef QUARN_PARTICLE_GLSL

// Canvas elements: the vertex colour times "_MainTex" (the font form takes only the alpha from the
// texture), alpha-blended; depth test from the canvas passes' global mode, stencil and colour mask
// from the material, which masks rewrite. A program rather than texture stages: each batch run hands
// its texture over in a property block, which the devices apply to programs only.
#define QUARN_UI_GLSL(combine) \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesColor;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n" \
    "  xlv_COLOR = _glesColor;\n" \
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  lowp vec4 t = texture2D(_MainTex, xlv_TEXCOORD0);\n" \
    "  gl_FragColor = " combine ";\n" \
    "}\n" \
    "#endif\n"
// Builds a whole shader around one GLSL expression. "combine" is pasted after "gl_FragColor =", so
// it must be a vec4 and may use the local "t" (the texel) and xlv_COLOR. A name in square brackets
// is looked up at draw time, so the stencil and colour mask names must match the entries under
// Properties exactly. The depth test mode is the exception: it has no entry there, as its value is
// global and not the material's. The property defaults apply to a material that sets none of them.
#define QUARN_UI_SHADER(name, combine) \
    "Shader \"" name "\" {\n" \
    "    Properties {\n" \
    "        _MainTex (\"Texture\", 2D) = \"white\" {}\n" \
    "        _StencilComp (\"Stencil Comparison\", Float) = 8\n" \
    "        _Stencil (\"Stencil ID\", Float) = 0\n" \
    "        _StencilOp (\"Stencil Operation\", Float) = 0\n" \
    "        _StencilWriteMask (\"Stencil Write Mask\", Float) = 255\n" \
    "        _StencilReadMask (\"Stencil Read Mask\", Float) = 255\n" \
    "        _ColorMask (\"Color Mask\", Float) = 15\n" \
    "    }\n" \
    "    SubShader {\n" \
    "        Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Transparent\" }\n" \
    "        Pass {\n" \
    "            Stencil { Ref [_Stencil] Comp [_StencilComp] Pass [_StencilOp] ReadMask [_StencilReadMask] WriteMask [_StencilWriteMask] }\n" \
    "            Cull Off Lighting Off ZWrite Off ZTest [quarn_GUIZTestMode] Fog { Mode Off }\n" \
    "            Blend SrcAlpha OneMinusSrcAlpha\n" \
    "            ColorMask [_ColorMask]\n" \
    "            Program \"vp\" {\n" \
    "SubProgram \"gles \" { \"!!GLES\n" QUARN_UI_GLSL(combine) "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_UI_GLSL(combine) "\" }\n" \
    "            }\n" \
    "        }\n" \
    "    }\n" \
    "}\n"
// Tints all four channels: a texel of (1, 0.5, 0, 1) under a vertex colour of (1, 1, 1, 0.5) gives
// (1, 0.5, 0, 0.5), which the pass then blends at half strength.
const char kUIDefaultShader[] = QUARN_UI_SHADER("UI/Default", "t * xlv_COLOR");
// Ignores the texel's rgb, so the glyph texture needs only meaningful alpha. A glyph edge with
// alpha 0.5 under a vertex alpha of 0.8 is drawn in the plain vertex colour at alpha 0.4.
const char kUIDefaultFontShader[] = QUARN_UI_SHADER("UI/Default Font", "vec4(xlv_COLOR.rgb, xlv_COLOR.a * t.a)");
#undef QUARN_UI_SHADER

// Sprites: the texture tinted by the vertex colour, blended over what is behind them (premultiplied).
// A program for the canvas elements' reason: each sprite renderer hands its sprite's texture over
// as "_MainTex" in its property block.
const char kSpritesDefaultShader[] = "Shader \"Sprites/Default\" {\n"
                                     "    Properties {\n"
                                     "        _MainTex (\"Sprite Texture\", 2D) = \"white\" {}\n"
                                     "    }\n"
                                     "    SubShader {\n"
                                     "        Tags { \"Queue\"=\"Transparent\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Transparent\" }\n"
                                     "        Pass {\n"
                                     "            Cull Off Lighting Off ZWrite Off Fog { Mode Off }\n"
                                     "            Blend One OneMinusSrcAlpha\n"
                                     "            Program \"vp\" {\n"
                                     "SubProgram \"gles \" { \"!!GLES\n" QUARN_UI_GLSL("t * xlv_COLOR") "\" }\n"
                                     "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_UI_GLSL("t * xlv_COLOR") "\" }\n"
                                     "            }\n"
                                     "        }\n"
                                     "    }\n"
                                     "}\n";
#undef QUARN_UI_GLSL

// Text of fonts: the vertex colour, its alpha times the glyph's coverage; drawn over everything, as
// screen text and labels are.
const char kFontShader[] = R"shader(Shader "GUI/Text Shader" {
    Properties {
        _MainTex ("Font Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "Queue"="Transparent" "IgnoreProjector"="True" "RenderType"="Transparent" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine primary, texture * primary }
        }
    }
}
)shader";

// Screen textures: the texture times twice the vertex colour (the elements' grey 0.5 shows the
// texture as it is), blended over the camera's image.
const char kGUITextureShader[] = R"shader(Shader "Hidden/Internal-GUITexture" {
    Properties {
        _MainTex ("Texture", 2D) = "white" {}
    }
    SubShader {
        Tags { "ForceSupported"="True" }
        Pass {
            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }
            Blend SrcAlpha OneMinusSrcAlpha
            BindChannels { Bind "vertex", vertex Bind "color", color Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine texture * primary Double, texture * primary Double }
        }
    }
}
)shader";

// The immediate-mode GUI: backgrounds and images ("_MainTex" times the vertex colour) and text (the
// vertex colour times "_Color", the glyph texture's alpha as coverage), both cut by the global clip
// texture at "_GUIClipTextureMatrix" times the eye-space position, so a translated view (text) still
// clips where the style's clip rectangle lies.
#define QUARN_GUI_CLIP_GLSL(uniforms, combine) \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesColor;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "uniform mat4 glstate_matrix_modelview0;\n" \
    "uniform mat4 _GUIClipTextureMatrix;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "varying mediump vec2 xlv_TEXCOORD1;\n" \
    "void main() {\n" \
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n" \
    "  xlv_COLOR = _glesColor;\n" \
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n" \
    "  xlv_TEXCOORD1 = (_GUIClipTextureMatrix * (glstate_matrix_modelview0 * _glesVertex)).xy;\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "uniform sampler2D _GUIClipTexture;\n" \
    uniforms \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "varying mediump vec2 xlv_TEXCOORD1;\n" \
    "void main() {\n" \
    "  lowp vec4 t = texture2D(_MainTex, xlv_TEXCOORD0);\n" \
    "  lowp float clip = texture2D(_GUIClipTexture, xlv_TEXCOORD1).a;\n" \
    "  gl_FragColor = " combine ";\n" \
    "}\n" \
    "#endif\n"
// "properties" and "uniforms" extend the same setting at two places: the first is pasted into the
// Properties block, the second among the fragment stage's declarations. Both must be empty or
// consist of complete lines ending in a newline. "combine" may use "t", xlv_COLOR, "clip" and
// whatever "uniforms" declares. Clipping works through alpha alone, so the expression must
// multiply its alpha by "clip", or the element would draw outside its rectangle.
#define QUARN_GUI_CLIP_SHADER(name, properties, uniforms, combine) \
    "Shader \"" name "\" {\n" \
    "    Properties {\n" \
    "        _MainTex (\"Texture\", 2D) = \"white\" {}\n" \
    properties \
    "    }\n" \
    "    SubShader {\n" \
    "        Tags { \"ForceSupported\"=\"True\" }\n" \
    "        Pass {\n" \
    "            Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n" \
    "            Blend SrcAlpha OneMinusSrcAlpha\n" \
    "            Program \"vp\" {\n" \
    "SubProgram \"gles \" { \"!!GLES\n" QUARN_GUI_CLIP_GLSL(uniforms, combine) "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_GUI_CLIP_GLSL(uniforms, combine) "\" }\n" \
    "            }\n" \
    "        }\n" \
    "    }\n" \
    "}\n"
// Where the clip texture's alpha is 0 the output alpha is 0, and the pass's blending then leaves
// the target as it was. Inside the rectangle, with clip at 1, a texel alpha of 0.5 and a vertex
// alpha of 0.5 give 0.25.
const char kGUITextureClipShader[] =
    QUARN_GUI_CLIP_SHADER("Hidden/Internal-GUITextureClip", "", "", "vec4(t.rgb * xlv_COLOR.rgb, t.a * xlv_COLOR.a * clip)");
// _Color has to appear twice, as a property so that a material can set it and as a uniform so that
// the program can read it. Its white default leaves the vertex colour unchanged. The texel's rgb
// is ignored and only its alpha counts: vertex alpha 1, _Color alpha 0.5, coverage 0.5 and clip 1
// give 0.25.
const char kGUITextureClipTextShader[] = QUARN_GUI_CLIP_SHADER(
    "Hidden/Internal-GUITextureClipText", "        _Color (\"Text Color\", Color) = (1,1,1,1)\n", "uniform lowp vec4 _Color;\n",
    "vec4(xlv_COLOR.rgb * _Color.rgb, xlv_COLOR.a * _Color.a * t.a * clip)");
#undef QUARN_GUI_CLIP_SHADER
#undef QUARN_GUI_CLIP_GLSL

// The full-screen copy of image filters and Graphics.Blit: _MainTex as it is, over everything.
const char kBlitCopyShader[] = R"shader(Shader "Hidden/BlitCopy" {
    Properties {
        _MainTex ("Texture", any) = "" {}
    }
    SubShader {
        Pass {
            ZTest Always Cull Off ZWrite Off Fog { Mode Off }
            BindChannels { Bind "vertex", vertex Bind "texcoord", texcoord }
            SetTexture [_MainTex] { combine texture }
        }
    }
}
)shader";

// The soft-shadow blur of the screen-space shadow texture: the pixel and its eight samples at
// _BlurOffsets0-7 averaged. The rotated form turns the sample pattern by a per-pixel angle, trading
// banding for noise.
#define QUARN_SHADOW_BLUR_GLSL(rotate) \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "varying vec2 xlv_TEXCOORD0;\n" \
    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "uniform highp vec4 _BlurOffsets0;\nuniform highp vec4 _BlurOffsets1;\n" \
    "uniform highp vec4 _BlurOffsets2;\nuniform highp vec4 _BlurOffsets3;\n" \
    "uniform highp vec4 _BlurOffsets4;\nuniform highp vec4 _BlurOffsets5;\n" \
    "uniform highp vec4 _BlurOffsets6;\nuniform highp vec4 _BlurOffsets7;\n" \
    "varying highp vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  highp vec2 uv = xlv_TEXCOORD0;\n" \
    rotate \
    "  lowp vec4 sum = texture2D(_MainTex, uv);\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets0.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets1.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets2.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets3.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets4.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets5.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets6.xy));\n" \
    "  sum += texture2D(_MainTex, uv + R(_BlurOffsets7.xy));\n" \
    "  gl_FragColor = sum / 9.0;\n" \
    "}\n" \
    "#endif\n"
// "rotate" is pasted into the fragment stage's main, after "uv" is set and before the first
// sample. It must leave a macro R(o) defined that takes a vec2 offset and returns the one to use,
// since all eight offset samples go through it. Offsets are added directly to the texture
// coordinate, so they are in texture units and not in pixels. The divisor 9 is the centre sample
// plus those eight; adding or removing a sample means changing it too.
#define QUARN_SHADOW_BLUR_SHADER(name, rotate) \
    "Shader \"" name "\" {\n" \
    "    Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n" \
    "    SubShader {\n" \
    "        Pass {\n" \
    "            ZTest Always Cull Off ZWrite Off Fog { Mode Off }\n" \
    "            Program \"vp\" {\n" \
    "SubProgram \"gles \" { \"!!GLES\n" QUARN_SHADOW_BLUR_GLSL(rotate) "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_SHADOW_BLUR_GLSL(rotate) "\" }\n" \
    "            }\n" \
    "        }\n" \
    "    }\n" \
    "}\n"

// The plain form hands each offset through unchanged. The newline at the end is required, as a
// "#define" runs to the end of its line and would otherwise swallow the first sample.
const char kShadowBlurShader[] = QUARN_SHADOW_BLUR_SHADER("Hidden/Shadow-ScreenBlur", "#define R(o) (o)\n");
const char kShadowBlurRotatedShader[] = QUARN_SHADOW_BLUR_SHADER(
    "Hidden/Shadow-ScreenBlurRotated",
    "  highp float a = 6.2831853 * fract(sin(dot(gl_FragCoord.xy, vec2(12.9898, 78.233))) * 43758.5453);\n"
    "  highp mat2 turn = mat2(cos(a), sin(a), -sin(a), cos(a));\n"
    "#define R(o) (turn * (o))\n");
#undef QUARN_SHADOW_BLUR_SHADER
#undef QUARN_SHADOW_BLUR_GLSL

// The stored material: its name, then its shader reference, which this file's writer has no
// remapping for; it is set to the shader's local id in this file.
bool PointMaterialAtLocalShader(dynamic_array<uint8_t>& data, size_t nameLength, int32_t shaderPathID)
{
    // The name is stored as a 4-byte length followed by its characters and padded to a multiple of
    // 4, and the reference starts right behind it. For "Sprites-Default", with 15 characters, this
    // is (4 + 15 + 3) / 4 * 4 = 20. The length must be that of the name really stored, without the
    // terminating zero, or the offset points into other data.
    const size_t offset = (4 + nameLength + 3) / 4 * 4;
    // The reference is two 32-bit values, of which the first stays 0 for an object in the same
    // file and the second is the object's id.
    const int32_t reference[2] = {0, shaderPathID};
    // Eight zero bytes are what an unset reference looks like. Comparing against them also tests
    // the computed offset: if something else lies there, the call fails and leaves the data
    // untouched. The size is tested first, so the comparison does not read past the end; with an
    // offset of 20 at least 28 bytes are needed.
    const int32_t none[2] = {0, 0};
    // A material made from code refers to no shader yet: that reference is what is replaced.
    if (data.size() < offset + sizeof(reference) || std::memcmp(data.data() + offset, none, sizeof(none)) != 0)
        return false;
    // Overwrites the bytes in place, so the size and everything stored behind the reference stay
    // as they were. Once a nonzero id is in place, a second call on the same data returns false,
    // because the reference is no longer empty.
    std::memcpy(data.data() + offset, reference, sizeof(reference));
    return true;
}
// Terrain: the first pass blends four splat layers by the control texture's channels, each add
// pass adds four more on top; far patches and the fallback draw one texture ("Diffuse"). They draw
// the blended colours unlit.
#define QUARN_TERRAIN_VERTEX \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  gl_Position = glstate_matrix_mvp * _glesVertex;\n" \
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n" \
    "}\n" \
    "#endif\n"
// Each control channel weighs one layer: c = (0.5, 0.25, 0.25, 0) shows half of layer 0, a quarter
// each of layers 1 and 2 and nothing of layer 3. The weights are not normalized here, so over all
// passes they have to add up to 1 to keep the brightness. A layer's _ST vector holds its tiling in
// xy and its offset in zw: with a tiling of 10, a uv of 0.5 samples at 5. Alpha is written as 0,
// so an additive pass leaves the target's alpha alone.
#define QUARN_TERRAIN_SPLAT_GLSL \
    QUARN_TERRAIN_VERTEX \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _Control;\n" \
    "uniform sampler2D _Splat0;\n" \
    "uniform sampler2D _Splat1;\n" \
    "uniform sampler2D _Splat2;\n" \
    "uniform sampler2D _Splat3;\n" \
    "uniform mediump vec4 _Splat0_ST;\n" \
    "uniform mediump vec4 _Splat1_ST;\n" \
    "uniform mediump vec4 _Splat2_ST;\n" \
    "uniform mediump vec4 _Splat3_ST;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  mediump vec2 uv = xlv_TEXCOORD0;\n" \
    "  lowp vec4 c = texture2D(_Control, uv);\n" \
    "  lowp vec3 col = c.r * texture2D(_Splat0, uv * _Splat0_ST.xy + _Splat0_ST.zw).rgb;\n" \
    "  col += c.g * texture2D(_Splat1, uv * _Splat1_ST.xy + _Splat1_ST.zw).rgb;\n" \
    "  col += c.b * texture2D(_Splat2, uv * _Splat2_ST.xy + _Splat2_ST.zw).rgb;\n" \
    "  col += c.a * texture2D(_Splat3, uv * _Splat3_ST.xy + _Splat3_ST.zw).rgb;\n" \
    "  gl_FragColor = vec4(col, 0.0);\n" \
    "}\n" \
    "#endif\n"
// Both splat passes come from this frame, so they read the same property names and differ in
// queue, pass commands and dependencies. "dependencies" is pasted between Properties and SubShader
// and must be empty or made of complete lines. "queue" lands inside the quotes of the Queue tag.
// The red default for _Control gives weight to layer 0, so a terrain without a control texture
// still shows its first layer.
#define QUARN_TERRAIN_SPLAT_SHADER(name, dependencies, queue, passCommands) \
    "Shader \"" name "\" {\n" \
    "    Properties {\n" \
    "        _Control (\"Control (RGBA)\", 2D) = \"red\" {}\n" \
    "        _Splat3 (\"Layer 3 (A)\", 2D) = \"white\" {}\n" \
    "        _Splat2 (\"Layer 2 (B)\", 2D) = \"white\" {}\n" \
    "        _Splat1 (\"Layer 1 (G)\", 2D) = \"white\" {}\n" \
    "        _Splat0 (\"Layer 0 (R)\", 2D) = \"white\" {}\n" \
    "        _MainTex (\"BaseMap (RGB)\", 2D) = \"white\" {}\n" \
    "    }\n" \
    dependencies \
    "    SubShader {\n" \
    "        Tags { \"SplatCount\"=\"4\" \"Queue\"=\"" queue "\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Opaque\" }\n" \
    "        Pass {\n" \
    "            " passCommands "\n" \
    "            Program \"vp\" {\n" \
    "SubProgram \"gles \" { \"!!GLES\n" QUARN_TERRAIN_SPLAT_GLSL "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_TERRAIN_SPLAT_GLSL "\" }\n" \
    "            }\n" \
    "        }\n" \
    "    }\n" \
    "}\n"
// The dependency strings are shader names and must match the names declared by the add-pass text
// and the "Diffuse" text below; renaming one side alone breaks the link. This pass sets no
// blending, so it overwrites what is there and lays down the depth that the add passes are tested
// against.
const char kTerrainFirstPassShader[] = QUARN_TERRAIN_SPLAT_SHADER(
    "Nature/Terrain/Diffuse",
    "    Dependency \"AddPassShader\" = \"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass\"\n"
    "    Dependency \"BaseMapShader\" = \"Diffuse\"\n",
    "Geometry-100", "Fog { Mode Off }");
// Its queue is one later than the first pass, so the base colours are in place before anything is
// added. If the first pass's weights sum to 0.75 at a point and this one's to 0.25, "Blend One
// One" completes the colour to full weight. Depth is already written by then, and the shared
// vertex stage puts both passes at the same depth, so this one need not write it again.
const char kTerrainAddPassShader[] = QUARN_TERRAIN_SPLAT_SHADER("Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "",
                                                                "Geometry-99", "ZWrite Off Fog { Mode Off } Blend One One");
#undef QUARN_TERRAIN_SPLAT_SHADER
#undef QUARN_TERRAIN_SPLAT_GLSL
// Reuses the terrain vertex stage, which is why QUARN_TERRAIN_VERTEX stays defined until after
// this shader. That stage passes the texture coordinate on as it is, so tiling and offset are
// applied in the fragment stage.
#define QUARN_DIFFUSE_GLSL \
    QUARN_TERRAIN_VERTEX \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "uniform mediump vec4 _MainTex_ST;\n" \
    "uniform lowp vec4 _Color;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  gl_FragColor = _Color * texture2D(_MainTex, xlv_TEXCOORD0 * _MainTex_ST.xy + _MainTex_ST.zw);\n" \
    "}\n" \
    "#endif\n"
// The first terrain pass refers to this shader by the name "Diffuse", so that name has to stay.
// The texel's alpha times _Color's reaches the output, but without a Blend command the surface is
// drawn opaque all the same.
const char kDiffuseShader[] = "Shader \"Diffuse\" {\n"
                              "    Properties {\n"
                              "        _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n"
                              "        _MainTex (\"Base (RGB)\", 2D) = \"white\" {}\n"
                              "    }\n"
                              "    SubShader {\n"
                              "        Tags { \"RenderType\"=\"Opaque\" }\n"
                              "        Pass {\n"
                              "            Fog { Mode Off }\n"
                              "            Program \"vp\" {\n"
                              "SubProgram \"gles \" { \"!!GLES\n" QUARN_DIFFUSE_GLSL "\" }\n"
                              "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_DIFFUSE_GLSL "\" }\n"
                              "            }\n"
                              "        }\n"
                              "    }\n"
                              "}\n";
#undef QUARN_DIFFUSE_GLSL
#undef QUARN_TERRAIN_VERTEX
// Terrain details: the vertex colour times the atlas, cut out below "_Cutoff"; billboards spread
// their corner offset (the tangent's x and y) along the camera's right and up vectors.
#define QUARN_DETAIL_GLSL(corner) \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesColor;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "attribute vec4 _glesTANGENT;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "uniform highp vec4 _CameraRight;\n" \
    "uniform highp vec4 _CameraUp;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  highp vec4 p = _glesVertex;\n" \
    corner \
    "  gl_Position = glstate_matrix_mvp * p;\n" \
    "  xlv_COLOR = _glesColor;\n" \
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "uniform lowp float _Cutoff;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);\n" \
    "  if (c.a < _Cutoff) discard;\n" \
    "  gl_FragColor = vec4(c.rgb * xlv_COLOR.rgb, c.a);\n" \
    "}\n" \
    "#endif\n"
// "corner" is pasted into the vertex stage's main between the copy of the position into "p" and
// the projection. It may be empty or hold statements that move "p". Pixels are either discarded or
// drawn whole, not blended, so depth writes stay on and the details need no sorting. The test uses
// the texel's alpha alone: at the default cut-off 0.5 a texel of exactly 0.5 is kept, and the
// vertex colour's alpha has no influence.
#define QUARN_DETAIL_SHADER(name, corner) \
    "Shader \"" name "\" {\n" \
    "    Properties {\n" \
    "        _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" {}\n" \
    "        _Cutoff (\"Cutoff\", Float) = 0.5\n" \
    "    }\n" \
    "    SubShader {\n" \
    "        Tags { \"Queue\"=\"Geometry+200\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"Grass\" }\n" \
    "        Pass {\n" \
    "            Cull Off Fog { Mode Off }\n" \
    "            Program \"vp\" {\n" \
    "SubProgram \"gles \" { \"!!GLES\n" QUARN_DETAIL_GLSL(corner) "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_DETAIL_GLSL(corner) "\" }\n" \
    "            }\n" \
    "        }\n" \
    "    }\n" \
    "}\n"
// Passes no corner statement, so every vertex is drawn where the mesh places it, and the tangent
// and the camera vectors do not affect the result.
const char kDetailWavingShader[] = QUARN_DETAIL_SHADER("Hidden/TerrainEngine/Details/WavingDoublePass", "");
// The same program as the one above under a second name, so that a lookup by either name finds a
// shader.
const char kDetailVertexLitShader[] = QUARN_DETAIL_SHADER("Hidden/TerrainEngine/Details/Vertexlit", "");
// The corners of a billboard can share one position and are spread here. With right (1, 0, 0) and
// up (0, 1, 0), a corner at (10, 0, 5) with tangent xy (-0.5, 1) moves to (9.5, 1, 5). The offset
// is added before the projection matrix is applied, so the camera vectors must be given in the
// same space as the vertices.
const char kDetailBillboardShader[] = QUARN_DETAIL_SHADER(
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "  p.xyz += _glesTANGENT.x * _CameraRight.xyz + _glesTANGENT.y * _CameraUp.xyz;\n");
#undef QUARN_DETAIL_SHADER
#undef QUARN_DETAIL_GLSL
// Mesh trees: the mesh scaled, bent and squashed towards the plane facing the camera as it fades
// into its billboard, coloured and cut out; unlit (the light slots are supplied but not read yet).
#define QUARN_TREE_GLSL(transform, cutoff) \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "uniform highp mat4 _TerrainEngineBendTree;\n" \
    "uniform highp vec4 _Scale;\n" \
    "uniform highp vec4 _SquashPlaneNormal;\n" \
    "uniform highp float _SquashAmount;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  highp vec4 p = _glesVertex;\n" \
    transform \
    "  gl_Position = glstate_matrix_mvp * p;\n" \
    "  xlv_TEXCOORD0 = _glesMultiTexCoord0.xy;\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "uniform lowp vec4 _Color;\n" \
    "uniform lowp float _Cutoff;\n" \
    "uniform lowp float _HalfOverCutoff;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  lowp vec4 c = _Color * texture2D(_MainTex, xlv_TEXCOORD0);\n" \
    cutoff \
    "  gl_FragColor = vec4(c.rgb, 1.0);\n" \
    "}\n" \
    "#endif\n"
#define QUARN_TREE_SHADER(name, dependencies, transform, cutoff) \
    "Shader \"" name "\" {\n" \
    "    Properties {\n" \
    "        _Color (\"Main Color\", Color) = (1, 1, 1, 1)\n" \
    "        _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" {}\n" \
    "        _Cutoff (\"Alpha cutoff\", Float) = 0.5\n" \
    "        _HalfOverCutoff (\"Half over cutoff\", Float) = 1\n" \
    "    }\n" \
    dependencies \
    "    SubShader {\n" \
    "        Tags { \"Queue\"=\"AlphaTest\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"TreeOpaque\" }\n" \
    "        Pass {\n" \
    "            Cull Off Fog { Mode Off }\n" \
    "            Program \"vp\" {\n" \
    "SubProgram \"gles \" { \"!!GLES\n" QUARN_TREE_GLSL(transform, cutoff) "\" }\n" \
    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_TREE_GLSL(transform, cutoff) "\" }\n" \
    "            }\n" \
    "        }\n" \
    "    }\n" \
    "}\n"
// The steps run in order: scale, bend, then squash, so the squash works on the tree's final shape.
// It removes part of the distance from the plane through the tree's origin: for normal (0, 0, 1),
// point (1, 2, 4) and amount 0.25, z becomes 4 - 4 * 0.75 = 1. Amount 1 leaves the tree as it is
// and 0 flattens it completely. The normal must have unit length, or the removed part is scaled
// wrongly. The BillboardShader dependency must name the shader declared next.
const char kTreeShader[] = QUARN_TREE_SHADER(
    "Nature/Soft Occlusion", "    Dependency \"BillboardShader\" = \"Hidden/Nature/Soft Occlusion Rendertex\"\n",
    "  p.xyz *= _Scale.xyz;\n"
    "  p = _TerrainEngineBendTree * p;\n"
    "  p.xyz -= _SquashPlaneNormal.xyz * dot(p.xyz, _SquashPlaneNormal.xyz) * (1.0 - _SquashAmount);\n",
    "  if (c.a < _Cutoff) discard;\n");
// The same tree pictured into its imposter cell: unscaled, cut out at the source material's cut-off.
const char kTreeRendertexShader[] = QUARN_TREE_SHADER("Hidden/Nature/Soft Occlusion Rendertex", "",
                                                      "  p = _TerrainEngineBendTree * p;\n",
                                                      "  if (c.a * _HalfOverCutoff < 0.5) discard;\n");
#undef QUARN_TREE_SHADER
#undef QUARN_TREE_GLSL
// Tree billboards: each corner leaves the tree's position along the imposter camera's right and up
// by its offsets (second texture coordinate); hz's sign picks the cell's bottom or top edge. Quads
// beyond the tree distance collapse out of view; the cells' transparent background is cut away.
#define QUARN_BILLBOARD_TREE_GLSL \
    "#ifdef VERTEX\n" \
    "attribute vec4 _glesVertex;\n" \
    "attribute vec4 _glesColor;\n" \
    "attribute vec4 _glesMultiTexCoord0;\n" \
    "attribute vec4 _glesMultiTexCoord1;\n" \
    "uniform mat4 glstate_matrix_mvp;\n" \
    "uniform highp vec4 _TreeBillboardCameraRight;\n" \
    "uniform highp vec4 _TreeBillboardCameraUp;\n" \
    "uniform highp vec4 _TreeBillboardCameraPos;\n" \
    "uniform highp vec4 _TreeBillboardDistances;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  highp vec4 p = _glesVertex;\n" \
    "  p.xyz += _glesMultiTexCoord1.x * _TreeBillboardCameraRight.xyz + _glesMultiTexCoord1.y * _TreeBillboardCameraUp.xyz;\n" \
    "  highp vec2 d = _glesVertex.xz - _TreeBillboardCameraPos.xz;\n" \
    "  gl_Position = dot(d, d) > _TreeBillboardDistances.x ? vec4(2.0, 2.0, 2.0, 1.0) : glstate_matrix_mvp * p;\n" \
    "  xlv_COLOR = _glesColor;\n" \
    "  xlv_TEXCOORD0 = vec2(_glesMultiTexCoord0.x, _glesMultiTexCoord0.y > 0.0 ? 1.0 : 0.0);\n" \
    "}\n" \
    "#endif\n" \
    "#ifdef FRAGMENT\n" \
    "uniform sampler2D _MainTex;\n" \
    "varying lowp vec4 xlv_COLOR;\n" \
    "varying mediump vec2 xlv_TEXCOORD0;\n" \
    "void main() {\n" \
    "  lowp vec4 c = texture2D(_MainTex, xlv_TEXCOORD0);\n" \
    "  if (c.a < 0.5) discard;\n" \
    "  gl_FragColor = vec4(c.rgb * xlv_COLOR.rgb, 1.0);\n" \
    "}\n" \
    "#endif\n"
// A quad's corners share the tree's position and differ only in their offsets, so the distance
// test gives the same answer for all of them. A rejected quad therefore puts every corner at (2,
// 2, 2, 1), one point outside the view, and covers no pixel. The test compares squared distances
// over the ground plane, ignoring height, so _TreeBillboardDistances.x must hold a square: 2500
// for a limit of 50. The sign test on the second coordinate leaves its magnitude out of the lookup
// and yields only 0 or 1.
const char kBillboardTreeShader[] = "Shader \"Hidden/TerrainEngine/BillboardTree\" {\n"
                                    "    Properties {\n"
                                    "        _MainTex (\"Base (RGB) Alpha (A)\", 2D) = \"white\" {}\n"
                                    "    }\n"
                                    "    SubShader {\n"
                                    "        Tags { \"Queue\"=\"AlphaTest\" \"IgnoreProjector\"=\"True\" \"RenderType\"=\"TreeBillboard\" }\n"
                                    "        Pass {\n"
                                    "            Cull Off Fog { Mode Off }\n"
                                    "            Program \"vp\" {\n"
                                    "SubProgram \"gles \" { \"!!GLES\n" QUARN_BILLBOARD_TREE_GLSL "\" }\n"
                                    "SubProgram \"gles3 \" { \"!!GLES3\n" QUARN_BILLBOARD_TREE_GLSL "\" }\n"
                                    "            }\n"
                                    "        }\n"
                                    "    }\n"
                                    "}\n";
#undef QUARN_BILLBOARD_TREE_GLSL

} // namespace

// Compares the whole name, case included, with each known one in turn. These are resource names
// ending in ".shader" and not the names declared inside the texts, which often differ. The name
// must not be null, since strcmp reads it at once. The texts returned from this list are constants
// that live as long as the program, so a caller must neither free nor change them. A new shader
// needs its constant above and a branch here.
const char* GetBuiltinShaderText(const char* resourceName)
{
    if (std::strcmp(resourceName, "Internal-ErrorShader.shader") == 0)
        return kErrorShader;
    if (std::strcmp(resourceName, "Internal-Clear.shader") == 0)
        return kClearShader;
    // Both camera depth texts are reachable only through this lookup; WriteBuiltinResources does
    // not store them in its file.
    if (std::strcmp(resourceName, "Camera-DepthTexture.shader") == 0)
        return kDepthTextureShader;
    if (std::strcmp(resourceName, "Camera-DepthNormalTexture.shader") == 0)
        return kDepthNormalTextureShader;
    if (std::strcmp(resourceName, "BlitCopy.shader") == 0)
        return kBlitCopyShader;
    if (std::strcmp(resourceName, "Internal-Halo.shader") == 0)
        return kHaloShader;
    if (std::strcmp(resourceName, "Internal-Flare.shader") == 0)
        return kFlareShader;
    if (std::strcmp(resourceName, "Shadow-ScreenBlur.shader") == 0)
        return kShadowBlurShader;
    if (std::strcmp(resourceName, "Shadow-ScreenBlurRotated.shader") == 0)
        return kShadowBlurRotatedShader;
    // WriteBuiltinResources asks for this name, and the default sprite material it stores then
    // refers to the resulting object.
    if (std::strcmp(resourceName, "Sprites-Default.shader") == 0)
        return kSpritesDefaultShader;
    if (std::strcmp(resourceName, "Particle-SheetBlended.shader") == 0)
        return kParticleShader;
    // An example of the two kinds of name: asked for as "Font.shader", the text declares itself as
    // "GUI/Text Shader".
    if (std::strcmp(resourceName, "Font.shader") == 0)
        return kFontShader;
    if (std::strcmp(resourceName, "Internal-GUITexture.shader") == 0)
        return kGUITextureShader;
    if (std::strcmp(resourceName, "Internal-GUITextureClip.shader") == 0)
        return kGUITextureClipShader;
    if (std::strcmp(resourceName, "Internal-GUITextureClipText.shader") == 0)
        return kGUITextureClipTextShader;
    if (std::strcmp(resourceName, "UI-Default.shader") == 0)
        return kUIDefaultShader;
    if (std::strcmp(resourceName, "UI-DefaultFont.shader") == 0)
        return kUIDefaultFontShader;
    // The text returned here refers to the next two by their declared names, so the three have to
    // be available together for a terrain to find its add pass and its base map shader.
    if (std::strcmp(resourceName, "TerrainDiffuse.shader") == 0)
        return kTerrainFirstPassShader;
    if (std::strcmp(resourceName, "TerrainAddPass.shader") == 0)
        return kTerrainAddPassShader;
    if (std::strcmp(resourceName, "Normal-Diffuse.shader") == 0)
        return kDiffuseShader;
    if (std::strcmp(resourceName, "TerrainDetailWaving.shader") == 0)
        return kDetailWavingShader;
    if (std::strcmp(resourceName, "TerrainDetailVertexLit.shader") == 0)
        return kDetailVertexLitShader;
    if (std::strcmp(resourceName, "TerrainDetailBillboard.shader") == 0)
        return kDetailBillboardShader;
    // This text names the following one as its BillboardShader, so the two belong together as
    // well.
    if (std::strcmp(resourceName, "TerrainTree.shader") == 0)
        return kTreeShader;
    if (std::strcmp(resourceName, "TerrainTreeRendertex.shader") == 0)
        return kTreeRendertexShader;
    if (std::strcmp(resourceName, "TerrainBillboardTree.shader") == 0)
        return kBillboardTreeShader;
    // Names not matched above are decided by the pre-pass shaders' own lookup, so its answer for
    // an unknown name is this function's answer too. A name listed in both places gets the text
    // from here.
    return GetPrePassShaderText(resourceName);
}

// Collects all objects in memory first and touches the disk only at the end, so a failure while
// collecting leaves an existing file as it was. Returns true once the file is written. It returns
// false if the sprite material cannot be patched, the font cannot be added, or the folder or file
// cannot be written.
bool WriteBuiltinResources(const std::string& folder)
{
    // Local file ids of the built-in resource list, ascending.
    const struct
    {
        // Becomes the object's id in the file, by which other objects refer to it, so it must be
        // unique among everything added below. Changing one breaks references that hold the old
        // number.
        int localFileID;
        // The key handed to GetBuiltinShaderText, so it has to match one of its names exactly.
        const char* resourceName;
        // The name given to the stored object. It need not equal the name declared in the text:
        // entry 17 is stored as "Internal-ErrorShader", while its text says
        // "Hidden/Internal-ErrorShader".
        const char* objectName;
    } shaders[] = {
        {17, "Internal-ErrorShader.shader", "Internal-ErrorShader"},
        {68, "Internal-Clear.shader", "Internal-Clear"},
        {9000, "Internal-GUITextureClip.shader", "Hidden/Internal-GUITextureClip"},
        {9001, "Internal-GUITextureClipText.shader", "Hidden/Internal-GUITextureClipText"},
        {9002, "Internal-GUITexture.shader", "Hidden/Internal-GUITexture"},
        {10101, "Font.shader", "GUI/Text Shader"},
        {10753, "Sprites-Default.shader", "Sprites/Default"},
    };
    // Gathers the serialized bytes and ids from every step below; nothing reaches the disk until
    // it is turned into an image.
    SerializedFileLayout layout;
    // Each round makes one shader, serializes it and deletes it again, so only the bytes outlive
    // the round. Shaders missing from the table are not stored here, even if GetBuiltinShaderText
    // knows them.
    for (const auto& entry : shaders)
    {
        // Made from code and written unparsed: the player parses the text when it loads it.
        Shader* shader =
            static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        // Name and text have to be set before the object is serialized, since the stored bytes are
        // taken from its state at that moment.
        shader->SetName(entry.objectName);
        shader->SetScriptDontDirty(GetBuiltinShaderText(entry.resourceName));
        SerializedFileLayout::StoredObject stored;
        // The table's id goes into the layout entry and not into the temporary object, which was
        // produced with id 0.
        stored.pathID = entry.localFileID;
        stored.classID = stored.typeID = ClassID_Shader;
        // Puts the object's serialized form into the entry's own buffer. It must come before the
        // deletion below, after which the shader can no longer be read.
        WriteObjectToVector(*shader, &stored.data);
        // Moved to avoid copying the whole shader text; "stored" is not to be used after this
        // line.
        layout.objects.push_back(std::move(stored));
        // The deletion runs with object creation locked. Lock and unlock must stay paired around
        // it, with no return in between, or the lock would remain held.
        LockObjectCreation();
        delete_object_internal(shader);
        UnlockObjectCreation();
    }
    // The sprites' default material, on the sprite shader above.
    {
        // An array and not a pointer, so that sizeof yields the length at compile time: 16 bytes
        // with the terminating zero, hence 15 characters for the patch below.
        const char kMaterialName[] = "Sprites-Default";
        Quarn::Material* material =
            static_cast<Quarn::Material*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
        // Comes before the name is set and the object is serialized, so the stored bytes describe
        // a material in its reset state with only the name added.
        material->Reset();
        material->SetName(kMaterialName);
        SerializedFileLayout::StoredObject stored;
        // A shared constant, so that code elsewhere can refer to this material by the same id.
        // Like the ids in the table it must not collide with another object's.
        stored.pathID = kSpritesDefaultMaterialLocalID;
        stored.classID = stored.typeID = ClassID_Material;
        // The shader reference is still empty in these bytes, and the patch below relies on that.
        // Assigning a shader to the material before this point would make the patch fail.
        WriteObjectToVector(*material, &stored.data);
        // The material goes as soon as its bytes are taken, ahead of the patch, so the early
        // return below leaves no object behind.
        LockObjectCreation();
        delete_object_internal(material);
        UnlockObjectCreation();
        // 10753 is the id of "Sprites-Default.shader" in the table above and has to change
        // together with it. The patch does not check that such an object exists; it only writes
        // the number.
        if (!PointMaterialAtLocalShader(stored.data, sizeof(kMaterialName) - 1, 10753))
            return false;
        // Added only after the patch succeeded, because the entry's bytes are moved away here.
        layout.objects.push_back(std::move(stored));
    }
    // The helpers append to the same layout, so their ids share one number range with the table's
    // and the material's.
    AddLightResources(layout);
    // A failure here ends the whole build before anything is written, and no message is logged at
    // this point.
    if (!AddBuiltinFont(layout))
        return false;
    AddBuiltinSkin(layout);
    // The entries were appended group by group, so their ids are not in order until this sort: the
    // table alone ends at 10753, and the groups after it bring ids of their own. It has to follow
    // the last addition and precede the writing of the image. Equal ids would end up in no defined
    // order, one more reason to keep them unique.
    std::sort(layout.objects.begin(), layout.objects.end(),
              [](const SerializedFileLayout::StoredObject& a, const SerializedFileLayout::StoredObject& b) {
                  return a.pathID < b.pathID;
              });
    // Holds the complete file, so the disk write is a single step with nothing left to compute.
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);
    const std::string path = AppendPathName(folder, kBuiltinResourcesFileName);
    // The folder is created first, and if that fails the write is not attempted. The size is
    // passed as an int, so the image has to stay below 2 GB.
    if (!CreateDirectoryRecursive(folder) || !WriteBytesToFile(image.data(), int(image.size()), path))
    {
        // Covers both the folder and the file failing; the message gives the full path but not
        // which of the two went wrong.
        ErrorString(Format("Could not write serialized file '%s'", path.c_str()));
        return false;
    }
    return true;
}
