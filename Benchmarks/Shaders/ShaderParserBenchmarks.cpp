// Pre-parsing a large shader (many sub-programs with long program texts) against a loop that only
// counts line breaks over the same bytes, in the same run: the parser should stay within ten times
// that loop.

#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/Shaders/ShaderParser/PreParseShader.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

namespace
{
// Renderer id of OpenGL ES 2.0: sub-programs for other platforms are parsed and dropped.
const int kGLES20 = 8;

// Gives about 6 KB of text, most of it in the 60 long lines. The variant number in those lines
// makes each program's text different from the others.
std::string ProgramText(int variant)
{
    std::string text = "!!GLES\n#ifdef VERTEX\n";
    for (int line = 0; line < 60; ++line)
        text += "varying highp vec4 xlv_TEXCOORD" + std::to_string(line) + "; // variant " + std::to_string(variant) +
                " computes lighting, fog and the texture transform here\n";
    return text + "void main() { gl_Position = gl_ModelViewProjectionMatrix * _glesVertex; }\n#endif\n";
}

// The program text goes between double quotes, so ProgramText must not contain one, or the string
// would end early. The same "!!GLES" body is used whatever the platform, as only its bulk matters
// here.
std::string SubProgram(const char* platform, int variant)
{
    return std::string("SubProgram \"") + platform + "\" {\nKeywords { \"DIRECTIONAL\" \"LIGHTMAP_OFF\" \"SHADOWS_OFF\" }\n"
           "Bind \"vertex\" Vertex\nBind \"normal\" Normal\nBind \"texcoord\" TexCoord0\n"
           "Matrix 0 [glstate_matrix_mvp]\nMatrix 4 [_Object2World]\nVector 8 [_WorldSpaceCameraPos]\n"
           "Vector 9 [_MainTex_ST]\nFloat 10 [_Shininess]\nSetTexture 0 [_MainTex] 2D\nSetTexture 1 [_BumpMap] 2D\n\"" +
           ProgramText(variant) + "\"\n}\n";
}

// Built on the first call and returned by reference afterwards, so both benchmarks scan the same
// bytes. They call it before their loops, which keeps the building out of the timings.
const std::string& LargeShader()
{
    static std::string text;
    if (!text.empty())
        return text;
    text = "Shader \"Benchmark/Large\" {\nProperties {\n _Color (\"Main Color\", Color) = (1,1,1,1)\n"
           " _MainTex (\"Base\", 2D) = \"white\" {}\n _BumpMap (\"Normal\", 2D) = \"bump\" {}\n"
           " _Shininess (\"Shininess\", Range (0.03, 1)) = 0.078125\n}\n";
    const char* const platforms[] = {"gles ", "gles3 ", "metal "};
    int variant = 0;
    // The loops give 4 sub-shaders x 3 passes x 2 programs x 4 variants x 3 platforms = 288
    // sub-programs, roughly 1.9 MB of text. A third of them, 96, are for "gles ".
    for (int sub = 0; sub < 4; ++sub)
    {
        text += "SubShader {\nTags { \"RenderType\"=\"Opaque\" }\nLOD " + std::to_string(100 * (sub + 1)) + "\n";
        for (int pass = 0; pass < 3; ++pass)
        {
            text += "Pass {\nName \"FORWARD\"\nTags { \"LightMode\" = \"ForwardBase\" }\nBlend SrcAlpha OneMinusSrcAlpha\n"
                    "ZWrite Off\nFog { Mode Off }\n";
            for (const char* kind : {"vp", "fp"})
            {
                text += std::string("Program \"") + kind + "\" {\n";
                for (int v = 0; v < 4; ++v)
                    for (const char* platform : platforms)
                        text += SubProgram(platform, variant++);
                text += "}\n";
            }
            text += "}\n";
        }
        text += "}\n";
    }
    text += "Fallback \"Diffuse\"\n}\n";
    return text;
}

void BM_PreParseShader(benchmark::State& state)
{
    const std::string& text = LargeShader();
    for (auto _ : state)
    {
        // A fresh error list per iteration keeps messages from piling up across parses.
        ShaderErrors errors;
        Lumaform::ParserShader* tree = PreParseShader(text.data(), text.size(), kGLES20, errors);
        if (tree == nullptr)
            state.SkipWithError("the benchmark shader did not parse");
        benchmark::DoNotOptimize(tree);
        // The caller owns the tree. Freeing it inside the loop keeps memory flat and makes the
        // timing cover parsing and teardown together.
        DestroyParserShader(tree);
    }
    // Both benchmarks report bytes per second over the same text, so the tenfold limit can be read
    // straight from the two rates.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PreParseShader);

// Baseline: one pass over the bytes counting line breaks.
void BM_PreParseShader_CountLineBreaksBaseline(benchmark::State& state)
{
    const std::string& text = LargeShader();
    for (auto _ : state)
    {
        const char* p = text.data();
        // Passing the pointer through here makes the compiler assume the bytes may have changed,
        // so it cannot count once and reuse the result for later iterations.
        benchmark::DoNotOptimize(p);
        int lines = 0;
        // The comparison adds 0 or 1 without a branch, so the loop's cost does not depend on where
        // the line breaks fall.
        for (size_t i = 0; i < text.size(); ++i)
            lines += p[i] == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_PreParseShader_CountLineBreaksBaseline);
}
