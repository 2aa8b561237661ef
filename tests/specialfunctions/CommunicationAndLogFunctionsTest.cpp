// The communication functions and the user action log's functions as the registry runs them.

#include "RegistryFixture.h"

#include "communication/ConnectionStatus.h"
#include "shell/Configuration.h"
#include "specialfunctions/CommunicationFunctions.h"
#include "tags/NumericValue.h"
#include "tags/UserLoggerAbs.h"
#include "utility/GuiCallQueue.h"

#include <string>
#include <vector>

namespace {

// The log as the functions drive it.
class RecordingLog final : public UserLoggerAbs {
public:
    // Installing the object makes it the logger that the functions reach, and the destructor takes
    // it out again so that no later test writes to a destroyed log.
    RecordingLog() { Install(this); }
    ~RecordingLog() override { Install(nullptr); }
    // A copy would uninstall the logger when destroyed while the first object is still in use.
    RecordingLog(const RecordingLog&) = delete;
    RecordingLog& operator=(const RecordingLog&) = delete;

    bool IsLoggingTagChanges() const override { return false; }
    // Tag changes add no line, so the expected lists hold just what the log and communication
    // functions wrote.
    void LogTagChange(DisplayableValue&, DisplayableValue&) override {}
    void LogStringTagChange(const StringTagValue&, const std::string&, const std::string&) override {}
    int StartLogging(bool atStartup) override
    {
        lines.push_back(atStartup ? "start at startup" : "start");
        return 1;
    }
    void StopLogging(bool) override { lines.push_back("stop"); }
    void Flush(bool force) override { lines.push_back(force ? "flush now" : "flush when due"); }
    void LogText(const std::string& text) override { lines.push_back("text " + text); }
    void LogPersistentOnConnection(unsigned connection, bool on) override
    {
        lines.push_back("persistent " + std::to_string(connection) + (on ? " on" : " off"));
    }
    void LogCommunicationOnOff(unsigned connection, bool on) override
    {
        lines.push_back("switch " + std::to_string(connection) + (on ? " on" : " off"));
    }

    std::vector<std::string> lines;
};

// Gives each test a known start in the shared tag registry: all eight communications on and no
// Modbus station bit set. The first toggle therefore has a predictable direction.
class CommunicationFunctionsTest : public SfTest::RegistryFixture {
protected:
    CommunicationFunctionsTest()
    {
        TagRegistry& tags = TagRegistry::Instance();
        tags.AppendBucket(SF::CommunicationTag::On, 0xD2);
        for (std::uint32_t n = 0; n < 8; ++n) {
            tags.SetValue(SF::CommunicationTag::On + n, TagRegistry::ValueWord::Owned(MakeNumericValueBool(true)));
        }
        for (std::uint32_t id = SF::CommunicationTag::ModbusStations; id <= SF::CommunicationTag::LastModbusStations; ++id) {
            tags.SetValue(id, TagRegistry::ValueWord::Owned(MakeNumericValueU32(0)));
        }
        // Has to be set before Build(), so that the registry's functions are made with this
        // configuration.
        configuration = &config;
        Build();
    }

    // Dereferences the result of the lookup unchecked, so ask for ids that the constructor has
    // given a value.
    static TagValue& Tag(std::uint32_t id) { return *TagRegistry::Instance().Find(id); }

    // Counts the saves of the application state. It is declared before config because config's
    // initializer hands it on, and members are initialized in declaration order.
    int writes = 0;
    Configuration config{ConfigurationSource{}, std::make_unique<SfTest::MemoryAppState>(writes)};
    RecordingLog log;
};

TEST_F(CommunicationFunctionsTest, ThePersistentSwitchKeepsItsStateInAppStateAndLogsIt)
{
    EXPECT_EQ(Run(0x0B1B), 1);
    EXPECT_FALSE(Tag(SF::CommunicationTag::On + 1).AsBool());
    // The kept value has one bit for each communication that is off: communication 1 gives 1 << 1
    // = 0x2, and switching it on again clears the bit to 0.
    EXPECT_EQ(config.GetCommunicationOff(), 0x2);
    EXPECT_EQ(writes, 1); // saved at once
    EXPECT_EQ(Run(0x0B1B), 1);
    EXPECT_TRUE(Tag(SF::CommunicationTag::On + 1).AsBool());
    EXPECT_EQ(config.GetCommunicationOff(), 0);
    EXPECT_EQ(writes, 2);
    // A switch that is not remembered leaves "AppState" alone; from a script 1 is on, else off.
    EXPECT_EQ(Run(0x0B01, {}, SF::ModeScript, 2), 1);
    EXPECT_FALSE(Tag(SF::CommunicationTag::On + 1).AsBool());
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"persistent 1 off", "persistent 1 on", "switch 1 off"}));
}

// The registry drops what a function answers: the functors are asked directly.
std::int32_t Answer(const SF::Functor& functor, std::uint32_t first, std::uint32_t second = 0);

// A communication switched off counts as in order in the project's connection states; switching
// it on again leaves the state to the communication; one the project does not have changes none.
TEST_F(CommunicationFunctionsTest, SwitchingOffMarksTheCommunicationsConnectionStateInOrder)
{
    // Two communications give the entries 0 and 1, so number 5 further down has a tag but no
    // connection state.
    Tag::ConnectionStatus states(nullptr);
    states.AddCommunication();
    states.AddCommunication();
    EXPECT_EQ(Answer(SF::SetCommunicationOff(&config, 1, false, &states), 0), 1); // on -> off
    EXPECT_FALSE(states.GetEntry(0).AsBool());
    EXPECT_TRUE(states.GetEntry(1).AsBool());
    // Set to false beforehand, so that a wrong "in order" mark made while switching on again would
    // show.
    states.GetEntry(1).SetFromBool(false);
    EXPECT_EQ(Answer(SF::SetCommunicationOff(&config, 1, false, &states), 0), 1); // off -> on
    EXPECT_FALSE(states.GetEntry(1).AsBool());
    // The switch itself still works and answers 1; just the connection states are left as they
    // were.
    EXPECT_EQ(Answer(SF::SetCommunicationOff(&config, 5, false, &states), 0), 1);
    EXPECT_FALSE(Tag(SF::CommunicationTag::On + 5).AsBool());
    // The queue is shared between tests and outlives this one, so calls still waiting in it are
    // dropped before the local states object is destroyed.
    GuiCallQueue::Instance().Clear();
}

// Calls the functor as an operator's key would, with parameter -1, which makes the switches toggle
// instead of taking a fixed state. The completion is empty, as nobody waits for an
// acknowledgement.
std::int32_t Answer(const SF::Functor& functor, std::uint32_t first, std::uint32_t second)
{
    const SF::Argument one = SF::Argument::FromValue(0, first);
    const SF::Argument two = SF::Argument::FromValue(0, second);
    SF::Completion none;
    return functor(SF::Call{0, one, two, nullptr, -1, SF::ModeOperator, &none});
}

TEST_F(CommunicationFunctionsTest, ModbusStationsAreBitsOfTheirCommunicationsWords)
{
    struct Case {
        std::uint32_t communication;
        std::uint32_t station;
        int result;
        std::uint32_t tag;
        std::uint32_t bits;
    };
    // Each word holds 32 stations. Station 33 is 32 + 1, so it lands in the second word of
    // communication 0 as bit 1, which is 0x2. Station 255 of communication 7 is bit 255 % 32 = 31
    // of the very last word, 0x80000000. Communication 8 is past the range 0 to 7 and answers 0.
    for (const Case& c : {Case{8, 0, 0, 0, 0}, Case{7, 255, 1, SF::CommunicationTag::LastModbusStations, 0x80000000u},
                          Case{0, 33, 1, SF::CommunicationTag::ModbusStations + 1, 0x2u}}) {
        SCOPED_TRACE(c.communication * 1000 + c.station);
        EXPECT_EQ(Answer(SF::SetOnOffModbusStation(), c.communication, c.station), c.result);
        // Tag 0 marks the refused case, which has no word to look at.
        if (c.tag != 0) {
            EXPECT_EQ(Tag(c.tag).AsUInt32(), c.bits);
        }
    }
}

TEST_F(CommunicationFunctionsTest, FunctionsWithoutTheirStateOrCanCommunicationDoNothing)
{
    EXPECT_EQ(Answer(SF::SetOnOffCanSdoNode(&config, 255, true), 3), 0);  // no CAN communication
    EXPECT_EQ(Answer(SF::SetOnOffCanSdoNode(&config, 0, true), 200), 0);  // no such node
    EXPECT_EQ(Answer(SF::SetOnOffCanPdo(&config, 255, true), 0), 0);
    EXPECT_EQ(Answer(SF::SetCommunicationQuiet(&config, 0), 0), 0); // no quiet state tag
    EXPECT_EQ(Answer(SF::StartSync(), 8), 0);
    // Refused calls must not leave a log line, or the log would report switches that did not
    // happen.
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CommunicationFunctionsTest, TheLogFunctionsSwitchWriteAndNote)
{
    // The script's parameter picks the direction: 0 stops the log and 1 starts it, noted as a
    // plain start and not as one at startup.
    EXPECT_EQ(Run(0x1000, {}, SF::ModeScript, 0), 1);
    EXPECT_EQ(Run(0x1000, {}, SF::ModeScript, 1), 1);
    EXPECT_EQ(Run(0x1001), 1);
    // The length 22 counts 14 characters, the embedded NUL and 7 more, so the whole literal
    // reaches the function. The log gets the text up to the NUL.
    EXPECT_EQ(Run(0x1004, SF::Argument::FromText(0, std::string("Shift handover\0ignored", 22))), 1);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"stop", "start", "flush now", "text Shift handover"}));
}

} // namespace
