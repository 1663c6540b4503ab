/*
 * Checks how ShaderErrors orders, merges, classifies and clears the messages put into it. The
 * tests fill a fresh set through AddShaderError, whose last two arguments are the warning flag and
 * the program error flag. Where order or content matters, Listed turns the entries into text so
 * that one comparison covers both.
 */
#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The text leaves out the program error flag, so two entries that differ only in that flag print
// alike.
std::vector<std::string> Listed(const ShaderErrors& errors)
{
    std::vector<std::string> out;
    for (const ShaderErrors::ShaderError& e : errors)
        out.push_back(std::to_string(e.line) + (e.warning ? " W " : " E ") + e.message);
    return out;
}
}

TEST(ShaderErrors, OrdersErrorsBeforeWarningsThenByLineThenMessageAndDropsDuplicates)
{
    ShaderErrors errors;
    errors.AddShaderError("late warning", 3, true, false);
    errors.AddShaderError("b", 40, false, false);
    errors.AddShaderError("a", 40, false, false);
    errors.AddShaderError("dup", 12, false, false);
    errors.AddShaderError("dup", 12, false, false);
    EXPECT_EQ(Listed(errors), (std::vector<std::string>{"12 E dup", "40 E a", "40 E b", "3 W late warning"}));
    const ShaderErrors::ShaderError& first = *errors.begin();
    EXPECT_EQ(first.code, -1);
    EXPECT_TRUE(first.file.empty());
    EXPECT_TRUE(first.messageDetails.empty());
}

TEST(ShaderErrors, HasErrorsIgnoresWarningsAndCountsProgramErrors)
{
    ShaderErrors errors;
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("w", 1, true, false);
    EXPECT_FALSE(errors.HasErrors());
    errors.AddShaderError("p", 1, false, true);
    EXPECT_TRUE(errors.HasErrors());
}

TEST(ShaderErrors, ClearNonProgramErrorsKeepsOnlyProgramErrors)
{
    ShaderErrors errors;
    errors.AddShaderError("program", 5, false, true);
    errors.AddShaderError("other", 6, false, false);
    errors.AddShaderError("another", 7, false, false);
    errors.AddShaderError("warning", 8, true, false);
    // Warnings go too, not just plain errors.
    errors.ClearNonProgramErrors();
    EXPECT_EQ(Listed(errors), (std::vector<std::string>{"5 E program"}));
}

TEST(ShaderErrors, ProgramErrorIsNotHiddenByAnEqualPlainError)
{
    // Same message and line reported first by the parse, then by program creation.
    ShaderErrors errors;
    errors.AddShaderError("shared", 9, false, false);
    errors.AddShaderError("shared", 9, false, true);
    // The program flag is part of an entry's identity; merged entries could lose it.
    EXPECT_EQ(errors.size(), 2u);
    errors.ClearNonProgramErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors.begin()->programError);
}
