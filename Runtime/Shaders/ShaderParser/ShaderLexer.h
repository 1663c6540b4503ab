// The shader text scanner. One scan at a time: its state is process-wide, like the parser's.
#pragma once

#include <cstddef>

// The token value cell (yylval) is the grammar's; token codes are those of ShaderTokens.h.
#include "Runtime/Shaders/ShaderParser/ShaderGrammar.h"
#include "Runtime/Shaders/ShaderParser/ShaderTokens.h"

class ShaderErrors;
class StackAllocator;

// Texts above this size are refused as a parse error instead of being scanned.
inline constexpr size_t kMaxShaderTextSize = 64u * 1024u * 1024u;

extern int yylineno;
// Where the scan reports; installed by whoever runs the parse (fields of the parser's context).
extern ShaderErrors*& g_ParserCurrentErrors;
// Token strings come from here (one byte alignment); installed by whoever runs the parse.
extern StackAllocator*& g_ParserAllocator;

// False (with a parse error reported) when the text is too large or no buffer could be made.
bool SetupLexer(const char* text, size_t length);
void TearDownLexer();
int yylex();
void yyerror(const char* message);

// Frees a token string taken from g_ParserAllocator.
void FreeParserString(char* s);
