// Shader text comes from data files: damaged texts must scan to an end without crashing, and every
// error they give must carry a line.
#include "Runtime/Shaders/ShaderParser/ShaderLexer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/Shaders/ShaderTextSamples.h"

namespace
{

// Pulls tokens until the lexer returns 0 and gives their count. The allocator and the error set
// are reached through globals that point at locals here, so they are set before SetupLexer and
// cleared before returning.
int ScanAll(const std::string& text)
{
    StackAllocator allocator(1 << 16, "DamagedText");
    ShaderErrors errors;
    g_ParserAllocator = &allocator;
    g_ParserCurrentErrors = &errors;
    int tokens = 0;
    if (SetupLexer(text.data(), text.size()))
    {
        for (int token = yylex(); token != 0; token = yylex())
        {
            ++tokens;
            // These tokens carry a string that the caller must free, and it has to happen before
            // the next yylex overwrites yylval.
            if (token == TOK_IDENTIFIER || token == TOK_STRING || token == TOK_BRACKETNAME)
                FreeParserString(yylval.s);
        }
        TearDownLexer();
    }
    for (const ShaderErrors::ShaderError& e : errors)
        EXPECT_GE(e.line, 0) << e.message;
    g_ParserCurrentErrors = nullptr;
    g_ParserAllocator = nullptr;
    return tokens;
}

std::vector<std::string> DamagedCorpus()
{
    std::vector<std::string> corpus = CutAndFlippedShaderTexts(7, char(0x80));
    corpus.push_back("Shader \"never closed");
    corpus.push_back("Shader \"x\" { /* never closed /* twice */");
    corpus.push_back("#line " + std::string(300, '7') + "\nLOD 99999999999");
    // 2147483647 is the largest 32-bit int, and the newlines after it try to count past it.
    corpus.push_back("LOD 99999999999 #line 2147483647\n\n\n x");
    // This text and the next two hold single tokens longer than the 65536 bytes given to the
    // allocator.
    corpus.push_back(std::string(200000, 'a'));
    corpus.push_back("[" + std::string(100000, 'b') + "]");
    corpus.push_back("\"" + std::string(100000, '\n') + "\"");
    corpus.push_back(std::string(50000, '-'));
    std::string nested;
    for (int i = 0; i < 20000; ++i)
        nested += "Category {";
    corpus.push_back(nested);
    return corpus;
}
}

TEST(ShaderLexerDamagedText, CorpusAndFixedSeedMutationsScanToAnEnd)
{
    const std::vector<std::string> corpus = DamagedCorpus();
    EXPECT_GT(ScanAll(kRealisticShaderText), 100);
    for (const std::string& text : corpus)
        ScanAll(text);

    // The fixed seed repeats the same random sequence on every run, so a failure can be
    // reproduced.
    std::mt19937 random(20261216u);
    const std::string base(kRealisticShaderText);
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 8);
        // Erasing can empty the text, and the modulo by its size below would then divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const size_t at = random() % text.size();
            switch (random() % 4)
            {
                case 0: text[at] = static_cast<char>(random()); break;
                // erase and substr cut a length that is too long, so only the start must be in
                // range.
                case 1: text.erase(at, 1 + random() % 16); break;
                case 2: text.insert(at, text.substr(random() % text.size(), random() % 64)); break;
                default: text.insert(at, 1, "\"/*#\r\n[]{}-."[random() % 12]); break;
            }
        }
        ScanAll(text);
    }
}
