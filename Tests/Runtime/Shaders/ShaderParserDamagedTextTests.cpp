// Shader text comes from data files: every damaged text must give a tree or null, every error must
// carry a line, and a failed parse must leave nothing behind (the sanitizer build checks for leaks
// and undefined behaviour).
#include "Runtime/Shaders/ShaderParser/PreParseShader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"
#include "Tests/Runtime/Shaders/ShaderTextSamples.h"

namespace
{
struct DamagedParseCounts
{
    int trees = 0;
    int nulls = 0;
};

// Destroys the result before checking the globals, so both outcomes take the same path; after a
// failed parse DestroyParserShader is handed null.
void ParseDamaged(const std::string& text, DamagedParseCounts& counts)
{
    ShaderErrors errors;
    Lumaform::ParserShader* tree = PreParseShader(text.data(), text.size(), kParserRendererGLES20, errors);
    if (tree)
        ++counts.trees;
    else
    {
        ++counts.nulls;
        EXPECT_TRUE(errors.HasErrors()) << text;
    }
    for (const ShaderErrors::ShaderError& e : errors)
        EXPECT_GE(e.line, 0) << e.message;
    DestroyParserShader(tree);
    EXPECT_TRUE(g_StateStack.empty());
    EXPECT_EQ(g_ParserCurrentShader, nullptr);
    // Programs of an unfinished pass and a half-read sub-program are released, not kept for later.
    for (const Lumaform::ParserProgram* program : g_ParserContext.programSlots)
        EXPECT_EQ(program, nullptr);
    EXPECT_EQ(g_ParserContext.currentSubProgram, nullptr);
}

std::vector<std::string> DamagedShaderTexts()
{
    std::vector<std::string> corpus = CutAndFlippedShaderTexts(5, char(0x20));
    corpus.push_back("Shader \"never closed");
    corpus.push_back("Shader \"x\" { /* never closed /* twice */");
    corpus.push_back("Shader \"x\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"unterminated");
    // Three hundred digits overflow every built-in integer type and 99999999999 exceeds a 32-bit
    // int, so number reading has to cope with both sizes.
    corpus.push_back("Shader \"x\" {\n#line " + std::string(300, '9') + "\nSubShader { LOD 99999999999 Pass { } } }");
    corpus.push_back("Shader \"" + std::string(100000, 'n') + "\" { SubShader { Pass { Name \"" + std::string(70000, 'p') +
                     "\" } } }");
    corpus.push_back("Shader \"x\" { Properties { " + std::string(100000, 'a') + " (\"d\", Float) = 1 } }");
    corpus.push_back("Shader \"x\" { SubShader { Pass { SetTexture [" + std::string(50000, 'b') + "] } } }");
    // Not one of these 20000 blocks is closed, so the levels entered before the parse gives up
    // must be unwound by the failure path.
    std::string nested = "Shader \"x\" { ";
    for (int i = 0; i < 20000; ++i)
        nested += "Category {";
    corpus.push_back(nested);
    return corpus;
}
}

TEST(ShaderParserDamagedText, CorpusAndFixedSeedMutationsGiveATreeOrNull)
{
    // Counted apart from the damaged texts, so that this expected success can't satisfy the
    // counts.trees check further down.
    DamagedParseCounts intact;
    ParseDamaged(kRealisticShaderText, intact);
    ASSERT_EQ(intact.trees, 1);

    DamagedParseCounts counts;
    for (const std::string& text : DamagedShaderTexts())
        ParseDamaged(text, counts);
    // Both outcomes occur: cuts give nulls, case flips of keywords still parse.
    EXPECT_GT(counts.trees, 0);
    EXPECT_GT(counts.nulls, 0);

    // The constant seed makes a rerun of the same build produce the same texts, so a failure can
    // be repeated.
    std::mt19937 random(20261216u);
    const std::string base(kRealisticShaderText);
    const char kSpecial[] = "\"/*#\r\n[]{}-.(),=0";
    for (int round = 0; round < 3000; ++round)
    {
        std::string text = base;
        const int edits = 1 + static_cast<int>(random() % 6);
        // Edits pile up on one text and erasing can shorten it; without the empty check, random()
        // % text.size() could divide by zero.
        for (int e = 0; e < edits && !text.empty(); ++e)
        {
            const size_t at = random() % text.size();
            switch (random() % 5)
            {
                case 0: text[at] = static_cast<char>(random()); break;
                case 1: text.erase(at, 1 + random() % 16); break;
                case 2: text.insert(at, text.substr(random() % text.size(), random() % 64)); break;
                // The minus one keeps the terminating NUL of the literal out of the choice.
                case 3: text.insert(at, 1, kSpecial[random() % (sizeof(kSpecial) - 1)]); break;
                // Flipping bit 0x20 switches the case of an ASCII letter, but it also turns '{'
                // (0x7B) into '[' (0x5B).
                default: text[at] = static_cast<char>(text[at] ^ 0x20); break;
            }
        }
        ParseDamaged(text, counts);
    }
}
