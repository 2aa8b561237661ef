/*
 * Checks how numbers, text numbers, list positions and time stamps become label texts. Numeric and
 * text formatters are built directly, while time formatters come from a factory that picks one by
 * format name. Two pieces of process-wide state matter: the slot through which texts are looked
 * up, filled by the Texts double, and the TZ variable, which the TimeLabels fixture sets and
 * restores.
 */
#include "tags/RunnerTextsAbs.h"
#include "utility/SystemMessageDispatcher.h"
#include "tags/ValueLabelFormatter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

TEST(NumericLabels, RoundedValuesWithTheirUnit)
{
    NumericLabelFormatter plain(0, "");
    EXPECT_EQ(plain.FormatValue(0.1 + 0.2), "0.3");
    EXPECT_EQ(plain.FormatValue(-0.000004), "0");
    EXPECT_EQ(plain.FormatValue(1234567.891), "1234567.891");
    EXPECT_EQ(plain.FormatValue(-1e20), "-1E+20"); // no cut through a fixed buffer
    EXPECT_EQ(plain.FormatValue(123456789012345.0), "123456789012345");

    // A doubled percent sign in the unit comes out as a single one.
    EXPECT_EQ(NumericLabelFormatter(1, "%%").FormatValue(12.5), "12.5 %");
    EXPECT_EQ(NumericLabelFormatter(2, "%%").FormatValue(12.5), "%\n12.5");
    EXPECT_EQ(NumericLabelFormatter(1, "%s%n kg").FormatValue(1), "1 %s%n kg"); // data, never a format
    EXPECT_EQ(NumericLabelFormatter(3, "kg").FormatValue(1), "");
}

// Fills the text slot for as long as the object lives, so it must exist before a formatter looks
// up a text.
class Texts : public RunnerTextsAbs {
public:
    Texts() { RunnerTextsSlot::Install(this); }
    ~Texts() override { RunnerTextsSlot::Remove(this); }
    std::string GetText(std::int32_t number) const override { return number == -2 ? "minus two" : "text " + std::to_string(number); }
    std::uint32_t GetImage(std::uint16_t, bool) override { return 0; }
};

// Fractions are cut toward zero: 3.9 asks for text 3, and -2.5 for -2, where rounding down would
// ask for -3. List positions count from zero, so 2.9 gives the third entry, and positions outside
// the list give an empty text.
TEST(TextLabels, TextNumbersAndListPositions)
{
    Texts texts;
    TextIdLabelFormatter byId;
    EXPECT_EQ(byId.FormatValue(3.9), "text 3");
    EXPECT_EQ(byId.FormatValue(-2.5), "minus two");

    const std::vector<std::string> list = {"a", "b", "c"};
    TextListLabelFormatter byPosition(list);
    EXPECT_EQ(byPosition.FormatValue(2.9), "c");
    EXPECT_EQ(byPosition.FormatValue(3), "");
    EXPECT_EQ(byPosition.FormatValue(-1), "");
    EXPECT_EQ(PlainLabelFormatter().FormatValue(5), "");
}

class RecordingMessages : public SystemMessage::Observer {
public:
    void OnMessage(std::uint32_t, const std::string& text, SystemMessage::Level, SystemMessage::Action) override
    {
        texts.push_back(text);
    }
    std::vector<std::string> texts;
};

class TimeLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        // Copied at once because setenv may invalidate the pointer from getenv. The flag below
        // keeps an unset TZ apart from an empty one.
        m_savedZone = zone ? zone : "";
        m_hadZone = zone != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_hadZone) {
            setenv("TZ", m_savedZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // 1 January 2024, 13:05:09 UTC in milliseconds since 1601.
    static constexpr std::int64_t Stamp = (1704114309LL + 11644473600LL) * 1000 + 250;

private:
    std::string m_savedZone;
    bool m_hadZone = false;
};

// Stamp carries 250 ms that none of these formats shows.
TEST_F(TimeLabels, EveryFormatName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"hh:mm:ss", "13:05:09"},
        {"hh:mm.ss", "13:05.09"},
        {"hh:mm", "13:05"},
        {"DD.MM.YY", "01.01.24"},
        {"DD.MM.YY hh:mm", "01.01.24 13:05"},
        {"DD.MM.YY hh:mm:ss", "01.01.24 13:05:09"},
        {"DD.MM.YY hh:mm.ss", "01.01.24 13:05.09"},
        {"DD.MM.YYYY", "01.01.2024"},
        {"DD.MM.YYYY hh:mm", "01.01.2024 13:05"},
        {"DD.MM.YYYY hh:mm:ss", "01.01.2024 13:05:09"},
        {"DD.MM.YYYY hh:mm.ss", "01.01.2024 13:05.09"},
        {"YY/MM/DD", "24/01/01"},
        {"YY-MM-DD", "24-01-01"},
    };
    for (const auto& [name, expected] : cases) {
        EXPECT_EQ(CreateTimeLabelFormatter(name)->FormatTime(Stamp), expected) << name;
    }
}

TEST_F(TimeLabels, AnUnknownNameFallsBackWithAMessage)
{
    auto messages = std::make_shared<RecordingMessages>();
    SystemMessage::Dispatcher::AddObserver(messages);
    auto formatter = CreateTimeLabelFormatter("hh:mm:s");
    // Observers are removed before the checks, since a failing ASSERT would leave the test early
    // with the observer still registered.
    SystemMessage::Dispatcher::RemoveAllObservers();
    EXPECT_EQ(formatter->FormatTime(Stamp), "13:05:09");
    ASSERT_EQ(messages->texts.size(), 1u);
    EXPECT_EQ(messages->texts[0], "Graph time format not found. Using hh:mm:ss instead.");
}

} // namespace
