/*
 * Runs one parse from raw text to tree and cleans up after it. PreParseShader fills the shared
 * context with the renderer, the error list, a default state and an empty root, then lets yyparse
 * build the tree. While it runs, the scopes of the text push and pop copies of the state.
 * Afterwards the context is emptied whether the parse succeeded or not, since the next parse uses
 * the same record; only the renderer and the last shader name stay.
 */
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Runtime/Shaders/ShaderParser/ShaderGrammar.h"
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"

ShaderParserContext g_ParserContext;
// The references are second names for the context's fields, not copies: a write through either is
// seen through both.
int& g_ParserCurrentRendererType = g_ParserContext.rendererType;
Lumaform::ParserShader*& g_ParserCurrentShader = g_ParserContext.currentShader;
ShaderErrors*& g_ParserCurrentErrors = g_ParserContext.currentErrors;
StackAllocator*& g_ParserAllocator = g_ParserContext.allocator;
std::vector<Lumaform::ParserShaderState*>& g_StateStack = g_ParserContext.stateStack;
std::string& g_LastParsedShaderName = g_ParserContext.lastParsedShaderName;

namespace
{
const size_t kTempStringsSize = 32768;

// Clears the name as well as setting the number, because a name left behind would still win over
// the constant.
void SetConstant(Lumaform::FloatVal& value, float constant)
{
    value.val = constant;
    value.name = Lumaform::FastPropertyName();
}

void SetVector(Lumaform::ParserVectorValue& vector, float x, float y, float z, float w)
{
    SetConstant(vector.m_Components[0], x);
    SetConstant(vector.m_Components[1], y);
    SetConstant(vector.m_Components[2], z);
    SetConstant(vector.m_Components[3], w);
    vector.m_Name = Lumaform::FastPropertyName();
}

void SetStencilOp(Lumaform::ParsedStencilOp& op)
{
    SetConstant(op.m_Pass, 0);
    SetConstant(op.m_Fail, 0);
    SetConstant(op.m_ZFail, 0);
    SetConstant(op.m_Comp, 8);
}

// What a parse leaves behind when it stops early: programs read outside a finished pass and a
// half-read sub-program are in no tree.
void ReleaseGrammarWorkingObjects()
{
    for (Lumaform::ParserProgram*& program : g_ParserContext.programSlots)
    {
        delete program;
        // The slots outlive the parse, so a pointer left here would be deleted again at the end of
        // the next one.
        program = nullptr;
    }
    delete g_ParserContext.currentSubProgram;
    g_ParserContext.currentSubProgram = nullptr;
    g_ParserContext.ignoreCurrentSubProgram = false;
}
}

// Expects a newly constructed state: the name, channels, tags and the numeric parts of the fog
// values are not touched, so a used state is not fully reset.
void CreateDefaultShaderState(Lumaform::ParserShaderState& state)
{
    SetConstant(state.m_ZTest, 4);
    SetConstant(state.m_ZWrite, 1);
    SetConstant(state.m_AlphaTestFunc, 0);
    SetConstant(state.m_AlphaTestRef, 0);
    SetConstant(state.m_Shininess, 0);
    SetConstant(state.m_Culling, 2);
    SetConstant(state.m_OffsetFactor, 0);
    SetConstant(state.m_OffsetUnits, 0);
    SetConstant(state.m_AlphaToMask, 0);
    SetConstant(state.m_SrcBlend, 1);
    SetConstant(state.m_DstBlend, 0);
    SetConstant(state.m_SrcBlendAlpha, 1);
    SetConstant(state.m_DstBlendAlpha, 0);
    SetConstant(state.m_BlendOp, 0);
    SetConstant(state.m_BlendOpAlpha, 0);
    SetConstant(state.m_ColorMask, 15);
    SetVector(state.m_Color, 0, 0, 0, 1);
    SetVector(state.m_MatDiffuse, 0, 0, 0, 1);
    SetVector(state.m_MatAmbient, 0, 0, 0, 1);
    SetVector(state.m_MatSpecular, 0, 0, 0, 1);
    SetVector(state.m_MatEmission, 0, 0, 0, 1);
    SetStencilOp(state.m_StencilOp);
    SetStencilOp(state.m_StencilOpFront);
    SetStencilOp(state.m_StencilOpBack);
    SetConstant(state.m_StencilReadMask, 255);
    SetConstant(state.m_StencilWriteMask, 255);
    SetConstant(state.m_StencilRef, 0);
    state.m_Lighting = false;
    state.m_SeparateSpecular = false;
    state.m_FogMode = -1;
    state.m_GpuProgramID = -1;
    state.m_ColorMaterial = 0;
    state.m_LOD = 0;
    state.m_FogStart.name.Init("quarn_FogStart");
    state.m_FogEnd.name.Init("quarn_FogEnd");
    state.m_FogDensity.name.Init("quarn_FogDensity");
    state.m_FogColor.m_Name.Init("quarn_FogColor");
}

// Looks for the renderer's marker anywhere in the platform string. Renderer 2 looks for "d3d11",
// so "d3d11 " gives false and is kept, while "opengl " gives true and is dropped. A null platform
// is kept.
bool ComputeIgnoreCurrentSubProgram(int renderer, const char* platform)
{
    if (platform == nullptr)
        return false;
    const char* marker = nullptr;
    switch (renderer)
    {
        case 0: marker = "opengl"; break;
        case 1: marker = "d3d9"; break;
        case 2: marker = "d3d11"; break;
        case 3: marker = "ps3"; break;
        case 6: marker = "xbox360"; break;
        // The trailing space stops this from matching "glesdesktop ", where a "d" follows "gles".
        // It also means the platform string must have a space after the name.
        case 8: marker = "gles "; break;
        case 9: marker = "flash"; break;
        case 10: marker = "glesdesktop "; break;
        case 12: marker = "psp2"; break;
        case 13: marker = "ps4"; break;
        case 14: marker = "xboxone"; break;
        // A renderer without a marker, such as the context's initial 4, keeps every sub-program.
        default: return false;
    }
    return std::strstr(platform, marker) == nullptr;
}

void PushShaderState()
{
    // Needs a state on the stack to copy; PreParseShader pushes the default one before parsing
    // starts.
    g_StateStack.push_back(new Lumaform::ParserShaderState(*g_StateStack.back()));
}

void PopShaderState()
{
    // The bottom state belongs to the parse's caller.
    if (g_StateStack.size() < 2)
        return;
    delete g_StateStack.back();
    g_StateStack.pop_back();
}

void DestroyParserShader(Lumaform::ParserShader* shader)
{
    QUARN_DELETE(shader, kMemShader);
}

Lumaform::ParserShader* PreParseShader(const char* text, size_t length, int renderer, ShaderErrors& errors)
{
    // Skips a UTF-8 byte order mark, so a 10-byte text that starts with one is scanned as 7 bytes.
    // The length is tested first so that shorter texts are not read past their end.
    if (length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    g_ParserCurrentRendererType = renderer;
    // A local whose address goes on the state stack, so it must be off the stack before this
    // function returns and must not be deleted.
    Lumaform::ParserShaderState defaultState;
    CreateDefaultShaderState(defaultState);
    g_LastParsedShaderName.clear();
    g_LastParsedShaderName.reserve(99);
    g_StateStack.push_back(&defaultState);
    g_ParserCurrentErrors = &errors;
    Lumaform::ParserShader* shader = QUARN_NEW_ALIGNED(Lumaform::ParserShader, kMemShader, 16)();
    g_ParserCurrentShader = shader;

    // Starts as a failure, so a text refused by SetupLexer ends like a syntax error; yyparse
    // returns 0 on success.
    int result = 1;
    {
        // Token strings die with this block while the tree lives on, so whatever the grammar keeps
        // must be copied out of them.
        StackAllocator strings(kTempStringsSize, "ALLOC_TEMP_STRINGS");
        g_ParserAllocator = &strings;
        if (SetupLexer(text, length))
            result = yyparse();
        TearDownLexer();
        g_ParserAllocator = nullptr;
    }

    g_ParserCurrentShader = nullptr;
    g_ParserCurrentErrors = nullptr;
    ReleaseGrammarWorkingObjects();
    // Frees the scopes still open when a parse stopped early, and leaves the bottom entry, which
    // is defaultState.
    while (g_StateStack.size() >= 2)
        PopShaderState();
    g_StateStack.clear();
    // clear() keeps the vector's capacity; swapping with an empty temporary gives the memory back.
    std::vector<Lumaform::ParserShaderState*>().swap(g_StateStack);

    // Only the parser's result counts here: a tree can be returned while errors holds messages.
    if (result != 0)
    {
        DestroyParserShader(shader);
        return nullptr;
    }
    return shader;
}
