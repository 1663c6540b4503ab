// The first stage of loading a shader: scan and parse its text into a parse tree. The parser's
// context is process-wide (one parse at a time, on the main thread) and lives in one record.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderParser/ParserShader.h"

class ShaderErrors;
class StackAllocator;

struct ShaderParserContext
{
    // A GfxDeviceRenderer value (the device header is kept out of the parser's headers).
    int rendererType = 4;
    Lumaform::ParserShader* currentShader = nullptr;
    ShaderErrors* currentErrors = nullptr;
    // Token strings come from here.
    StackAllocator* allocator = nullptr;
    // Bottom: the parse's default state, not owned; above it, states owned by the stack.
    std::vector<Lumaform::ParserShaderState*> stateStack;
    // Outlives the parse: the shader object takes its name from it.
    std::string lastParsedShaderName;
    // The grammar's working objects: programs read for the pass being read (slot by ShaderType) and
    // the sub-program being read (null while one for another renderer is skipped).
    Lumaform::ParserProgram* programSlots[kShaderTypeCount] = {};
    Lumaform::ParserSubProgram* currentSubProgram = nullptr;
    bool ignoreCurrentSubProgram = false;
};

extern ShaderParserContext g_ParserContext;
// The context's fields under the names the rest of the engine knows them by.
extern int& g_ParserCurrentRendererType;
extern Lumaform::ParserShader*& g_ParserCurrentShader;
extern ShaderErrors*& g_ParserCurrentErrors;
extern StackAllocator*& g_ParserAllocator;
extern std::vector<Lumaform::ParserShaderState*>& g_StateStack;
extern std::string& g_LastParsedShaderName;

// renderer is the running device's GfxDeviceRenderer. The tree (allocated under kMemShader, 16-byte
// aligned; the caller deletes it through that label), or null after a syntax error. Every message
// goes into errors.
Lumaform::ParserShader* PreParseShader(const char* text, size_t length, int renderer, ShaderErrors& errors);
// Deletes a tree PreParseShader returned; null is fine.
void DestroyParserShader(Lumaform::ParserShader* shader);

// The values every parse starts from.
void CreateDefaultShaderState(Lumaform::ParserShaderState& state);
// True when a sub-program with this platform string is not for the renderer and is dropped.
bool ComputeIgnoreCurrentSubProgram(int renderer, const char* platform);

// Nested scopes of the text: a deep copy of the current state on top; popping destroys it.
void PushShaderState();
void PopShaderState();
