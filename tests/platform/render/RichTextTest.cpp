/*
 * Runs a table of marked-up strings through ParseRichText with one base colour and compares the
 * returned runs, text and colour, in order. Text outside a colour tag takes the base colour, and a
 * tag that cannot be read comes back as plain text in it.
 */
#include <gtest/gtest.h>

#include "platform/render/RichText.h"

using namespace platform;
using namespace platform::render;

TEST(RichText, ColourTagsBecomeRuns) {
    const Color base{0.5f, 0.5f, 0.5f, 1};
    // Hex pairs are expected as byte / 255, so 4a gives 74 / 255, about 0.29. Six digits carry no
    // alpha, which then is 1.
    const Color teal{0x4a / 255.0f, 0xef / 255.0f, 0xe9 / 255.0f, 1};
    struct Case {
        const char* name;
        const char* text;
        std::vector<ColoredRun> runs;
    };
    const Case cases[] = {
        {"plain", "Score 10", {{"Score 10", base}}},
        {"hex", "a<color=#4aefe9>b</color>c", {{"a", base}, {"b", teal}, {"c", base}}},
        {"quoted", "{0}: <color='#4aefe9'>12</color>", {{"{0}: ", base}, {"12", teal}}},
        {"double quoted", "<color=\"#4AEFE9\">x</color>", {{"x", teal}}},
        {"with alpha", "<color=#ff000080>x</color>", {{"x", {1, 0, 0, 128 / 255.0f}}}},
        {"named", "<color=yellow>x</color><color=green>y</color>", {{"x", {1, 1, 0, 1}}, {"y", {0, 128 / 255.0f, 0, 1}}}},
        {"nested", "<color=red>a<color=white>b</color>c</color>", {{"a", {1, 0, 0, 1}}, {"b", {1, 1, 1, 1}}, {"c", {1, 0, 0, 1}}}},
        {"unclosed runs to the end", "<color=red>abc", {{"abc", {1, 0, 0, 1}}}},
        {"stray close stays", "a</color>b", {{"a</color>b", base}}},
        {"unknown colour stays", "<color=purple>x</color>", {{"<color=purple>x</color>", base}}},
        {"bad hex stays", "<color=#12345g>x", {{"<color=#12345g>x", base}}},
        {"unterminated tag stays", "<color=#ffffff", {{"<color=#ffffff", base}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        // The rows share one expectation, so the trace tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseRichText(c.text, base), c.runs);
    }
}
