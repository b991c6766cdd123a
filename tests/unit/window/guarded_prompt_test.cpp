/*
 * Checks GuardedPrompt against several stored "OnTop" values. The box is passed unchanged to the
 * inner prompt, and the window leaves the topmost band before the box shows. Afterwards the window
 * is topmost only if the stored option says so.
 */
#include "window/guarded_prompt.h"

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace veltra {
namespace {

// The stored "OnTop" text, or none, and whether the window should be topmost once the box closes.
struct Case {
    std::optional<std::string> onTop;
    bool topMostAfter;
};

class GuardedPromptTest : public ::testing::TestWithParam<Case> {};

TEST_P(GuardedPromptTest, LeavesTheBandForTheBoxAndReturnsAsTheStoredOptionSays) {
    test::FakeWindow window;
    test::MemorySettingsStore store;
    test::FakePrompt inner;
    if (GetParam().onTop) {
        store.set("OnTop", *GetParam().onTop);
    }
    // Starting topmost with an empty log makes the first logged step the prompt's own removal from
    // the band.
    window.SetTopMost();  // the state before the box never decides
    window.log.clear();
    bool topMostWhileShown = true;
    inner.duringShow = [&] { topMostWhileShown = window.topMost; };
    inner.answer = PromptAnswer::No;

    GuardedPrompt prompt(inner, window, store);
    EXPECT_EQ(prompt.show("Veltra Scope", "Save?", PromptIcon::Question, PromptButtons::YesNo),
              PromptAnswer::No);

    ASSERT_EQ(inner.shown.size(), 1u);
    EXPECT_EQ(inner.shown[0].text, "Save?");
    EXPECT_FALSE(topMostWhileShown);
    EXPECT_EQ(window.topMost, GetParam().topMostAfter);
    EXPECT_EQ(window.log.front(), "nottopmost");
}

// Only "1" brings the window back into the band. "0", no value, "2" and "yes" all leave it out.
INSTANTIATE_TEST_SUITE_P(OnTop, GuardedPromptTest,
                         ::testing::Values(Case{"1", true}, Case{"0", false},
                                           Case{std::nullopt, false}, Case{"2", false},
                                           Case{"yes", false}));

}  // namespace
}  // namespace veltra
