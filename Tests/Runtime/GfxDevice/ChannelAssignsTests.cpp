/*
 * Checks how vertex components are bound to shader channels, and the flag saying that each bound
 * component is fed by its natural channel. Small scripts of bind and unbind steps run on a fresh
 * object, whose flag, two bit masks and per-component sources are then compared. The other tests
 * cover channel names and the import of bindings from the shader parser, which has to filter out
 * entries without a valid channel.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Shaders/ShaderParser/ParserBindChannels.h"

namespace
{
struct Step
{
    bool bind;
    int channel; // ignored by unbind
    int component;
};
}

TEST(ChannelAssigns, BindingsAndTheDirectlyWiredFlag)
{
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        bool wired;
        uint32_t targets;
        uint32_t sources;
    };
    // Targets have one bit per component, sources one per channel. The natural wiring fills
    // components 1, 3, 2, 5, 6 and 7, which gives 0xEE, from channels 0 to 5, which gives 0x3F.
    // Component 0 never gets a target bit, yet its source bit is set and the flag cleared. When
    // uv0 takes the tangent's component, the tangent's source bit stays, so the source mask may
    // name a channel that no longer feeds anything.
    const Case cases[] = {
        {"nothing bound", {}, true, 0, 0},
        {"normal to its own component", {{true, kShaderChannelNormal, 3}}, true, 1u << 3, 1u << 1},
        {"normal to uv0's component", {{true, kShaderChannelNormal, 3}, {true, kShaderChannelNormal, 5}}, false, (1u << 3) | (1u << 5), 1u << 1},
        {"and unbound again", {{true, kShaderChannelNormal, 3}, {true, kShaderChannelNormal, 5}, {false, 0, 5}}, true, 1u << 3, 1u << 1},
        {"component 0", {{true, kShaderChannelVertex, 0}}, false, 0, 1u << 0},
        {"every channel naturally",
         {{true, 0, 1}, {true, 1, 3}, {true, 2, 2}, {true, 3, 5}, {true, 4, 6}, {true, 5, 7}},
         true, 0xEEu, 0x3Fu},
        {"tangent's component taken by uv0", {{true, kShaderChannelTangent, 7}, {true, kShaderChannelTexCoord0, 7}}, false, 1u << 7, (1u << 5) | (1u << 3)},
        {"unbinding a component never bound", {{true, kShaderChannelColor, 2}, {false, 0, 20}}, true, 1u << 2, 1u << 2},
        {"generic attribute", {{true, kShaderChannelColor, 28}}, false, 1u << 28, 1u << 2},
    };
    for (const Case& c : cases)
    {
        ChannelAssigns assigns;
        for (const Step& step : c.steps)
        {
            if (step.bind)
                assigns.Bind(ShaderChannel(step.channel), VertexComponent(step.component));
            else
                assigns.Unbind(VertexComponent(step.component));
        }
        EXPECT_EQ(assigns.IsDirectlyWired(), c.wired) << c.what;
        EXPECT_EQ(assigns.GetTargetMap(), c.targets) << c.what;
        EXPECT_EQ(assigns.GetSourceMap(), c.sources) << c.what;
        // A component whose target bit is clear must report no source, including component 0 after
        // a bind to it and a component that was unbound.
        for (int component = 0; component < kVertexCompCount; ++component)
        {
            if ((c.targets & (1u << component)) == 0)
            {
                EXPECT_EQ(assigns.GetSourceForTarget(VertexComponent(component)), kShaderChannelNone) << c.what << " " << component;
            }
        }
    }

    // A second bind to the same component replaces the first. Bind can clear the flag but does not
    // restore it, so code that repairs a binding this way must recalculate before reading the
    // flag.
    ChannelAssigns assigns;
    assigns.Bind(kShaderChannelTangent, kVertexCompTexCoord2);
    assigns.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord2);
    EXPECT_EQ(assigns.GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelTexCoord0);
    // Rebinding the natural channel leaves the flag cleared; recomputing from the entries sets it.
    assigns.Bind(kShaderChannelTangent, kVertexCompTexCoord2);
    EXPECT_FALSE(assigns.IsDirectlyWired());
    assigns.RecalculateIsDirectlyWired();
    EXPECT_TRUE(assigns.IsDirectlyWired());
}

TEST(ChannelAssigns, ChannelNamesIgnoreCase)
{
    struct Case
    {
        const char* name;
        int channel;
    };
    // Just the first two texture coordinate sets have names, and the first is plain "TEXCOORD", so
    // "TEXCOORD0" is unknown. The whole name must match: a leading space or a repeated name gives
    // -1, as do an empty string and null.
    const Case cases[] = {
        {"VERTEX", 0}, {"normal", 1}, {"Color", 2}, {"texcoord", 3}, {"texcoord1", 4}, {"TexCoord1", 4},
        {"TANGENT", 5}, {"TEXCOORD0", -1}, {"TEXCOORD2", -1}, {"COLOUR", -1}, {"", -1}, {" VERTEX", -1},
        {"TEXCOORD1TEXCOORD1TEXCOORD1", -1}, {nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetShaderChannelFromName(c.name), c.channel) << (c.name != nullptr ? c.name : "(null)");
}

TEST(ChannelAssigns, ParsedBindingsWithoutAChannelAreDropped)
{
    Lumaform::ParserBindChannels parsed;
    parsed.Bind(kShaderChannelNormal, kVertexCompNormal, false, nullptr);
    parsed.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord1, false, nullptr);
    // A component marked bound whose channel is none, and one bound to a channel out of range.
    parsed.m_TargetMask |= (1u << kVertexCompColor) | (1u << kVertexCompTexCoord2);
    // The mask now marks four components as bound, but two of them have no usable channel: one is
    // negative and one lies beyond the channel range. Used as a shift count or array index, either
    // would go out of bounds, so neither may appear in the masks.
    parsed.m_ChannelForComponent[kVertexCompColor] = -1;
    parsed.m_ChannelForComponent[kVertexCompTexCoord2] = 77;
    ChannelAssigns channels;
    channels.FromParsedChannels(parsed);
    EXPECT_EQ(channels.GetTargetMap(), (1u << kVertexCompNormal) | (1u << kVertexCompTexCoord1));
    EXPECT_EQ(channels.GetSourceMap(), (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0));
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompColor), kShaderChannelNone);
    EXPECT_FALSE(channels.IsDirectlyWired()) << "the first texture coordinate feeds the second set";
}
