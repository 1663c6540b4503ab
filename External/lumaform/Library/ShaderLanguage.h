#pragma once
// The shader language's entry points the shader asset calls: the library's start and clean-up and
// the parse of one shader text into an internal shader.

#include <cstddef>
#include <vector>

class Shader;
class ShaderErrors;
template<class T> class PPtr;

namespace Lumaform
{
class IntShader;
struct ParserShader;

// Once per run: the global level-of-detail limit and the global property sheet.
void InitLumaform();
void CleanupLumaform();
} // namespace Lumaform

// Sets g_LastParsedShaderName to the declared name and builds the internal shader, with its fallback
// and dependencies resolved and linked; null after a syntax error. The tree comes back through
// outParsed (null when there is none) for the caller to destroy.
Lumaform::IntShader* ParseShader(const char* text, size_t length, std::vector<PPtr<Shader> >& dependencies, bool baked,
                                 Lumaform::ParserShader** outParsed, ShaderErrors& errors, int renderer, Shader* shader);
