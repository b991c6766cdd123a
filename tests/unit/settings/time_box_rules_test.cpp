/*
 * Tests the editing rules for the settings dialog's two-digit time boxes. They cover which keys
 * pass, which edits are accepted, how the spinner follows the text, when a spinner change rewrites
 * the text, and when leaving the box bounds the text to 99. All of these read the text's leading
 * number, rounded and held within 0 to 99.
 */
#include "settings/time_box_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace veltra::settings_dialog {
namespace {

// Only the ASCII digits and backspace (8) pass. Signs, separators, whitespace, control characters
// and non-ASCII digits such as U+0661 are refused.
TEST(TimeBoxKeys, OnlyDigitsAndBackspacePass) {
    for (char32_t c = U'0'; c <= U'9'; ++c) {
        EXPECT_TRUE(KeyPasses(c));
    }
    EXPECT_TRUE(KeyPasses(8));
    for (char32_t c : {U'a', U'-', U'+', U'.', U',', U' ', U'\r', U'\n', U'\t', U'\x1b', U'\x16',
                       U'\x7f', U'\0', U'\u0661' /* Arabic-Indic one */}) {
        EXPECT_FALSE(KeyPasses(c)) << static_cast<int>(c);
    }
}

// A new text is accepted when it is at most two ASCII digits, the empty text included.
TEST(TimeBoxEdits, ResultMustBeAtMostTwoDigits) {
    EXPECT_TRUE(EditAllowed("", "7"));
    EXPECT_TRUE(EditAllowed("1", "12"));
    EXPECT_TRUE(EditAllowed("12", ""));
    EXPECT_FALSE(EditAllowed("12", "123"));  // a third digit
    EXPECT_FALSE(EditAllowed("", "1a2"));    // pasted text with a letter
    EXPECT_FALSE(EditAllowed("", "-1"));
    EXPECT_FALSE(EditAllowed("5", "5 "));
}

// A stored text that already breaks the two-digit rule may still be edited by deleting from it.
// The result must be the old text with one contiguous stretch removed, as "abcd" becomes "ad".
// Inserting or replacing characters is refused.
TEST(TimeBoxEdits, StoredTextCanOnlyBeShortened) {
    EXPECT_TRUE(EditAllowed("150", "150"));
    EXPECT_TRUE(EditAllowed("150", "15"));
    EXPECT_TRUE(EditAllowed("150", "10"));
    EXPECT_TRUE(EditAllowed("abc", "ac"));
    EXPECT_TRUE(EditAllowed("abcd", "ad"));  // a selected stretch removed
    EXPECT_FALSE(EditAllowed("150", "1500"));
    EXPECT_FALSE(EditAllowed("abc", "abc5"));
    EXPECT_FALSE(EditAllowed("abc", "ax"));  // shorter, but not a removal
    EXPECT_FALSE(EditAllowed("150", "5a"));
}

// The leading number is rounded half to even (2.5 gives 2, 3.5 gives 4) and then held within 0 to
// 99. Text without a number gives 0.
TEST(TimeBoxSpinner, FollowsTheLeadingNumberWithinRange) {
    EXPECT_EQ(SpinnerValueFor(""), 0);
    EXPECT_EQ(SpinnerValueFor("abc"), 0);
    EXPECT_EQ(SpinnerValueFor("07"), 7);
    EXPECT_EQ(SpinnerValueFor("42"), 42);
    EXPECT_EQ(SpinnerValueFor("7x"), 7);
    EXPECT_EQ(SpinnerValueFor("2.5"), 2);  // halves to even
    EXPECT_EQ(SpinnerValueFor("3.5"), 4);
    EXPECT_EQ(SpinnerValueFor("150"), 99);
    EXPECT_EQ(SpinnerValueFor("99.5"), 99);
    EXPECT_EQ(SpinnerValueFor("1e30"), 99);
    EXPECT_EQ(SpinnerValueFor("-5"), 0);
}

// A move by the user replaces the whole text with the spinner's number, whatever the text was.
TEST(TimeBoxSpinner, MovedByTheUserRewritesTheText) {
    EXPECT_EQ(TextAfterSpinnerMove("5", 6), "6");
    EXPECT_EQ(TextAfterSpinnerMove("", 1), "1");
    EXPECT_EQ(TextAfterSpinnerMove("150", 98), "98");
    EXPECT_EQ(TextAfterSpinnerMove("abc", 3), "3");
    EXPECT_EQ(SpinnerText(42), "42");
    EXPECT_EQ(SpinnerText(0), "0");
}

// When the spinner is following the text, the text is rewritten only if the number stays the same
// and the form changes, as "07" becomes "7". Nothing is returned when the text is already that
// form, when an empty box stands at 0, or when the spinner's value differs from the text's number
// (150 against 99, 5.5 against 6).
TEST(TimeBoxSpinner, FollowingTheTextRewritesOnlyWhatKeepsItsNumber) {
    EXPECT_EQ(TextAfterSpinnerMove("07", 7), "7");
    EXPECT_EQ(TextAfterSpinnerMove(" 7", 7), "7");
    EXPECT_EQ(TextAfterSpinnerMove("7", 7), std::nullopt);  // no echo
    EXPECT_EQ(TextAfterSpinnerMove("", 0), std::nullopt);   // a cleared box stays clear
    EXPECT_EQ(TextAfterSpinnerMove("150", 99), std::nullopt);
    EXPECT_EQ(TextAfterSpinnerMove("5.5", 6), std::nullopt);
    EXPECT_EQ(TextAfterSpinnerMove("-5", 0), std::nullopt);
}

// Leaving the box rewrites the text to "99" only when its leading number is above 99. Empty,
// negative and non-numeric texts stay as typed.
TEST(TimeBoxFocusOut, OnlyNumbersAboveNinetyNineAreBounded) {
    EXPECT_EQ(TextOnFocusOut("150"), "99");
    EXPECT_EQ(TextOnFocusOut("99.5"), "99");
    EXPECT_EQ(TextOnFocusOut("100abc"), "99");
    EXPECT_EQ(TextOnFocusOut("99"), std::nullopt);
    EXPECT_EQ(TextOnFocusOut(""), std::nullopt);
    EXPECT_EQ(TextOnFocusOut("-5"), std::nullopt);
    EXPECT_EQ(TextOnFocusOut("abc"), std::nullopt);
}

// Numbers beyond a double: the huge ones are above the range, the tiny
// ones are 0, whatever way they are written.
TEST(TimeBoxRules, NumbersTooLargeForADoubleAreAboveTheRangeNotZero) {
    // Huge values count as above the range in every form tried: an exponent, 400 nines, spaces
    // inside the exponent, and a long digit run ending in a letter.
    for (const std::string& huge :
         {std::string("1e400"), std::string(400, '9'), std::string("0.5e400"),
          std::string("12 e 999999999999999999999"), "000" + std::string(320, '7') + "x"}) {
        SCOPED_TRACE(huge.substr(0, 20));
        EXPECT_EQ(SpinnerValueFor(huge), 99);
        EXPECT_EQ(TextOnFocusOut(huge), "99");
    }
    // Values that underflow, and huge negative ones, count as 0, so the spinner shows 0 and
    // nothing is rewritten.
    for (const std::string& tiny :
         {std::string("1e-400"), std::string("-1e400"), "0." + std::string(400, '0') + "1"}) {
        SCOPED_TRACE(tiny.substr(0, 20));
        EXPECT_EQ(SpinnerValueFor(tiny), 0);
        EXPECT_EQ(TextOnFocusOut(tiny), std::nullopt);
    }
}

}  // namespace
}  // namespace veltra::settings_dialog
