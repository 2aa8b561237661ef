// The trace line of every call: written at level Test on the "SpecialFunction" channel, the
// argument only for the key-entry function, and masked when the key goes into a password.

#include "RegistryFixture.h"

#include "platform/logger/LogCapture.h"
#include "utility/Logging.h"

namespace {

namespace Log = lq::Logger::Log;

class TraceLineTest : public SfTest::RegistryFixture {
protected:
    TraceLineTest()
    {
        lq::Logger::Filter::ClearForTest();
        SetLogOutput("VrnDebug.log");
        SetLogReportingLevel(Log::Test);
        capture.Clear();
    }
    ~TraceLineTest() override
    {
        CloseLogOutput();
        lq::Logger::Filter::ClearForTest();
    }

    // The texts after the line prefix.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const std::string& line : capture.Lines()) {
            const std::string marker = "Test[SpecialFunction]: ";
            const auto at = line.find(marker);
            texts.push_back(at == std::string::npos ? line : line.substr(at + marker.size()));
        }
        return texts;
    }

    void TypeAndEnter()
    {
        const SF::Argument second = SF::Argument::FromValue(SF::Argument::KindWord, 0);
        registry->Execute(0x04AC, SF::Argument::FromValue(SF::Argument::KindCharacter, 'A'), second, nullptr,
                          SF::ModeOperator, -1);
        registry->Execute(0x0483, SF::Argument::FromValue(SF::Argument::KindCharacter, 13), second, nullptr,
                          SF::ModeOperator, -1);
    }

    lq::Logger::LogCapture capture;
};

TEST_F(TraceLineTest, KeyEntryShowsItsCharacterAndOtherIdsShowNoArgument)
{
    Build();
    screens.open = true;
    TypeAndEnter();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1196(65)\n", "1155()\n"}));
}

TEST_F(TraceLineTest, KeyEntryIntoAPasswordIsMasked)
{
    Build();
    screens.open = true;
    screens.target.password = true;
    TypeAndEnter();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"1196(*)\n", "1155()\n"}));
    // The line prefix carries a time stamp whose digits may read "65"; only the messages count.
    for (const std::string& line : capture.Lines()) {
        const auto text = line.find("]: ");
        EXPECT_EQ(line.find("65", text == std::string::npos ? 0 : text), std::string::npos) << line;
    }
}

TEST_F(TraceLineTest, NothingIsWrittenBelowLevelTestOffTheWhiteListOrForARefusedCall)
{
    Build({});
    Run(0x0020); // refused: empty permission table
    Run(0xFFFE);
    EXPECT_EQ(Texts(), std::vector<std::string>{"65534()\n"});

    capture.Clear();
    SetLogReportingLevel(Log::Info);
    Run(0xFFFE);
    SetLogReportingLevel(Log::Debug4);
    lq::Logger::Filter::AddWhiteListFilter("Screen");
    Run(0xFFFE);
    EXPECT_TRUE(capture.Lines().empty());
}

} // namespace
