/*
 * Tests how each setting is read, written and applied. A reader is picked by key and by the use
 * the value is read for, and that reader fixes both the default and how the text is converted: as
 * equal to one, as a truth value, as a rounded whole number, or as a leading number. The writers
 * store forms that read back unchanged. ModalGuard uses the "OnTop" reading to decide where the
 * window stands after a box or dialog closes.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "support/fakes.h"
#include "window/modal_guard.h"

namespace veltra::settings {
namespace {

using test::MemorySettingsStore;

// The table must hold sixteen distinct keys, and every reader must name one of them. Asking for a
// key under a use that has no reader for it throws logic_error.
TEST(SettingsTable, ListsSixteenKeysAndEveryReaderNamesOne) {
    ASSERT_EQ(Keys().size(), 16u);
    std::set<std::string_view> keys(Keys().begin(), Keys().end());
    EXPECT_EQ(keys.size(), 16u);
    for (const Reader& r : Readers()) {
        EXPECT_TRUE(keys.count(r.key)) << r.key;
    }
    EXPECT_THROW(ReaderFor("AutoMute", Use::PortDialog), std::logic_error);
}

// The default belongs to the reader, not the key. AutoMute reads as true under BeginAlert and as 1
// under SettingsDialog. AutoHideTime gives 5 as a number and "5" as text.
TEST(SettingsReaders, EmptyStoreGivesEachReadersDefault) {
    MemorySettingsStore s;
    EXPECT_EQ(ReadInt(s, "CommPort", Use::InitPort), 1);
    EXPECT_EQ(ReadText(s, "CommPort", Use::PortDialog), "1");
    EXPECT_FALSE(ReadBool(s, "LogData", Use::Start));
    EXPECT_TRUE(ReadBool(s, "AutoConnect", Use::Start));
    EXPECT_FALSE(ReadBool(s, "OnTop", Use::ModalGuard));
    EXPECT_TRUE(ReadBool(s, "KeepAspectRatio", Use::LoadSettings));
    EXPECT_TRUE(ReadBool(s, "AutoMute", Use::BeginAlert));
    EXPECT_EQ(ReadInt(s, "AutoMute", Use::SettingsDialog), 1);
    EXPECT_TRUE(ReadBool(s, "AutoMuteTime", Use::BeginAlert));
    EXPECT_EQ(ReadInt(s, "AutoHideTime", Use::TimerTick), 5);
    EXPECT_EQ(ReadText(s, "AutoHideTime", Use::SettingsDialog), "5");
    EXPECT_FLOAT_EQ(ReadSingle(s, "Width", 9135.f), 9135.f);
}

// The text is converted to a number first, so " 1 " and "1.0" count as one, while "2" and "-1" are
// off. Text that cannot be converted falls back to the reader's default, which is "1" for
// AutoConnect.
TEST(SettingsReaders, EqualsOneIsOnOnlyForTheNumberOne) {
    MemorySettingsStore s;
    for (auto [text, on] : {std::pair{"1", true},
                            {" 1 ", true},
                            {"1.0", true},
                            {"0", false},
                            {"2", false},
                            {"-1", false}}) {
        s.set("OnTop", text);
        EXPECT_EQ(ReadBool(s, "OnTop", Use::Start), on) << text;
    }
    s.set("AutoConnect", "yes");  // unconvertible: the reader's default "1"
    EXPECT_TRUE(ReadBool(s, "AutoConnect", Use::Start));
}

// Words match in any case, and any nonzero number is on, including -1 and 2.5. "maybe" converts to
// nothing, so KeepAspectRatio takes its default, which is on.
TEST(SettingsReaders, TruthTakesWordsInAnyCaseAndNumbers) {
    MemorySettingsStore s;
    for (auto [text, on] : {std::pair{"True", true},
                            {"false", false},
                            {"TRUE", true},
                            {"-1", true},
                            {"0", false},
                            {"2.5", true}}) {
        s.set("LogData", text);
        EXPECT_EQ(ReadBool(s, "LogData", Use::Start), on) << text;
    }
    s.set("KeepAspectRatio", "maybe");
    EXPECT_TRUE(ReadBool(s, "KeepAspectRatio", Use::Start));
}

// Halves round to even, so 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 32767 is kept, but 32768 is
// out of range and falls back to the default 1, as text and empty do.
TEST(SettingsReaders, WholeRoundsHalvesToEvenAndRejectsOverflow) {
    MemorySettingsStore s;
    for (auto [text, n] : {std::pair{"2.5", 2},
                           {"3.5", 4},
                           {"-2.5", -2},
                           {"10", 10},
                           {"32767", 32767},
                           {"32768", 1},
                           {"abc", 1},
                           {"", 1}}) {
        s.set("CommPort", text);
        EXPECT_EQ(ReadInt(s, "CommPort", Use::InitPort), n) << text;
    }
}

// Only the leading number is read. Spaces between digits are skipped, so " 4 2" gives 42, and
// "1e1" gives 10. "99999" gives 5, the default.
TEST(SettingsReaders, LeadingNumberTakesThePrefixAndTimesOtherwiseCountAsZero) {
    MemorySettingsStore s;
    for (auto [text, n] : {std::pair{"7", 7},
                           {"12abc", 12},
                           {" 4 2", 42},
                           {"", 0},
                           {"x9", 0},
                           {"2.5", 2},
                           {"1e1", 10},
                           {"99999", 5}}) {
        s.set("AutoMuteTime", text);
        EXPECT_EQ(ReadInt(s, "AutoMuteTime", Use::TimerTick), n) << text;
    }
    // Read as a truth value for EndAlert, a time is on when its leading number is nonzero. So
    // "0.4" is on, while empty text and "abc" count as zero.
    for (auto [text, on] :
         {std::pair{"0", false}, {"", false}, {"abc", false}, {"5", true}, {"0.4", true}}) {
        s.set("AutoHideTime", text);
        EXPECT_EQ(ReadBool(s, "AutoHideTime", Use::EndAlert), on) << text;
    }
}

// Each writer has its own stored form: the word "True", a single digit, or a plain number without
// a trailing ".0". -1234.5 round-trips exactly. "12px" is no number, so ReadSingle returns the
// fallback it is given.
TEST(SettingsWriters, WriteTheStoredFormsThatReadBackTheSame) {
    MemorySettingsStore s;
    WriteBooleanWord(s, "LogData", true);
    EXPECT_EQ(s.get("LogData"), "True");
    WriteDigit(s, "OnTop", 1);
    EXPECT_EQ(s.get("OnTop"), "1");
    WriteNumber(s, "Width", 9135.f);
    EXPECT_EQ(s.get("Width"), "9135");
    WriteNumber(s, "Left", -1234.5f);
    EXPECT_FLOAT_EQ(ReadSingle(s, "Left", 0.f), -1234.5f);
    s.set("Top", "12px");
    EXPECT_FLOAT_EQ(ReadSingle(s, "Top", 77.f), 77.f);
}

// The window leaves the topmost band while the callback runs, and the callback's result is
// returned. Afterwards the window goes back into the band only when "OnTop" reads as on.
TEST(ModalGuardRule, LeavesTheBandAndReentersOnlyWhenOnTopIsStored) {
    MemorySettingsStore s;
    test::FakeWindow w;
    w.topMost = true;
    int shown = ModalGuard(w, s, [&] {
        EXPECT_FALSE(w.topMost);
        return 7;
    });
    EXPECT_EQ(shown, 7);
    EXPECT_FALSE(w.topMost);  // "OnTop" absent: stays out, whatever it was before
    s.set("OnTop", "1");
    ModalGuard(w, s, [&] { EXPECT_FALSE(w.topMost); });
    EXPECT_TRUE(w.topMost);
    // A box over a dialog: the window stays out of the band until the
    // dialog, too, is closed.
    ModalGuard(w, s, [&] {
        ModalGuard(w, s, [&] { EXPECT_FALSE(w.topMost); });
        EXPECT_FALSE(w.topMost) << "above a dialog that is still up";
    });
    EXPECT_TRUE(w.topMost);
}

}  // namespace
}  // namespace veltra::settings
