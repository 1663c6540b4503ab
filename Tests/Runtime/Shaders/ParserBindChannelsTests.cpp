/*
 * Checks how a shader's table of vertex channel bindings is filled, merged and validated. Bind
 * writes the source channel into the slot of its target component and records both ends in two
 * masks; MergeWith lays a second table over the first. With validation on, a forbidden pair is
 * reported to the error list and leaves both masks of a fresh table empty.
 */
#include "Runtime/Shaders/ShaderParser/ParserBindChannels.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Shaders/ShaderParser/ShaderErrors.h"

using Lumaform::ParserBindChannels;

namespace
{
std::string FirstMessage(const ShaderErrors& errors)
{
    return errors.empty() ? std::string() : std::to_string(errors.begin()->line) + " " + errors.begin()->message;
}
}

TEST(ParserBindChannels, BindThenMergeAddsAndOverridesButNeverRemoves)
{
    ParserBindChannels a;
    a.Bind(kShaderChannelNormal, kVertexCompNormal, true, nullptr);
    ParserBindChannels b;
    b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0, true, nullptr);
    a.MergeWith(b);
    EXPECT_EQ(a.m_ChannelForComponent[kVertexCompNormal], kShaderChannelNormal);
    EXPECT_EQ(a.m_ChannelForComponent[kVertexCompTexCoord0], kShaderChannelTexCoord0);
    // The target mask has one bit per component and the source mask one per channel, so the same
    // two bindings give 0x28 here and 0x0A below.
    EXPECT_EQ(a.m_TargetMask, (1u << 3) | (1u << 5));
    EXPECT_EQ(a.m_SourceMask, (1u << 1) | (1u << 3));

    ParserBindChannels before = a;
    // An unbound slot in the merged table must not clear a bound one, so merging with itself or
    // with an empty table changes nothing.
    a.MergeWith(a);
    a.MergeWith(ParserBindChannels());
    EXPECT_EQ(a.m_TargetMask, before.m_TargetMask);
    EXPECT_EQ(a.m_SourceMask, before.m_SourceMask);
    for (int c = 0; c < kVertexCompCount; ++c)
        EXPECT_EQ(a.m_ChannelForComponent[c], before.m_ChannelForComponent[c]) << c;
}

TEST(ParserBindChannels, ValidationTable)
{
    struct Case
    {
        ShaderChannel channel;
        VertexComponent component;
        bool allowed;
    };
    const Case cases[] = {
        {kShaderChannelTangent, kVertexCompNormal, false},
        {kShaderChannelTangent, kVertexCompTexCoord2, true},
        {kShaderChannelVertex, kVertexCompTexCoord0, false},
        {kShaderChannelVertex, kVertexCompVertex, true},
        {kShaderChannelColor, kVertexCompColor, true},
        {kShaderChannelTexCoord1, kVertexCompTexCoord, true},
        {kShaderChannelNone, kVertexCompAttrib15, true},
        {kShaderChannelNone, kVertexCompVertex, false},
        {kShaderChannelNormal, kVertexCompNone, true},
    };
    for (const Case& c : cases)
    {
        // Fresh objects per row keep an error or mask bit of one pair from counting for the next.
        ShaderErrors errors;
        ParserBindChannels validated;
        validated.Bind(c.channel, c.component, true, &errors);
        EXPECT_EQ(errors.empty(), c.allowed) << c.channel << " " << c.component;
        // A bind to kVertexCompNone passes validation yet sets no target bit.
        EXPECT_EQ(validated.m_TargetMask != 0, c.allowed && c.component != kVertexCompNone) << c.channel << " " << c.component;
        if (!c.allowed)
        {
            // The leading 0 is the line stored with the error; the numbers in brackets are the
            // enum values of channel and component.
            EXPECT_EQ(FirstMessage(errors), "0 Invalid channel binding (" + std::to_string(int(c.channel)) + " to " +
                                                std::to_string(int(c.component)) + ")");
            EXPECT_EQ(validated.m_SourceMask, 0u);
            // Sub-program binds are stored unchecked.
            ParserBindChannels unchecked;
            unchecked.Bind(c.channel, c.component, false, nullptr);
            EXPECT_EQ(unchecked.m_ChannelForComponent[c.component], c.channel);
        }
    }
}

TEST(ParserBindChannels, ComponentNoneRecordsOnlyTheSource)
{
    ParserBindChannels b;
    b.Bind(kShaderChannelColor, kVertexCompNone, true, nullptr);
    // -1 marks a slot without a channel.
    EXPECT_EQ(b.m_ChannelForComponent[0], -1);
    EXPECT_EQ(b.m_TargetMask, 0u);
    EXPECT_EQ(b.m_SourceMask, 1u << kShaderChannelColor);
}
