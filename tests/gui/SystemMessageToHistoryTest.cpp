/*
 * Checks which system messages an observer passes on as history entries, and with what kind. A
 * table of settings, looked up by message id, decides both; the recorder turns each entry into a
 * line of text, and a clock fixed at 99 makes those lines exact.
 */
#include "gui/SystemMessageToHistory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class RecordingEntries : public Alarm::SystemMessageRecordsAbs {
public:
    void AppendSystemMessageEntry(uint16_t id, uint32_t kind, uint32_t time) override
    {
        entries.push_back(std::to_string(id) + " kind " + std::to_string(kind) + " at " + std::to_string(time));
    }
    void LogSystemMessage(uint16_t, const std::string&, int32_t, uint32_t) override {}
    std::vector<std::string> entries;
};

TEST(SystemMessageToHistory, MarkedMessagesEnterTheHistoryWithTheKindOfTheirClass)
{
    SystemMessageToHistory::Settings settings(5);
    settings[1] = {0, 0, 0, 0, 0x01, 2, 0, 0}; // error
    settings[2] = {0, 0, 0, 0, 0x03, 1, 0, 0}; // warning
    settings[3] = {0, 0, 0, 0, 0x01, 7, 0, 0}; // message
    settings[4] = {0, 0, 0, 0, 0x06, 2, 0, 0}; // not for the history
    auto entries = std::make_shared<RecordingEntries>();
    SystemMessageToHistory observer(settings, entries, [] { return 99u; });
    // Four of the seven ids must leave nothing: 0 has a default row, 4 has 0x06, whose lowest bit
    // is clear, and 5 and 6 lie past the table's five rows.
    for (uint32_t id = 0; id < 7; ++id) {
        observer.OnMessage(id, "text", SystemMessage::Level::Error, SystemMessage::Action::None);
    }
    // A message that ends the runtime at once leaves no entry.
    observer.OnMessage(1, "text", SystemMessage::Level::Error, SystemMessage::Action::Terminate);
    EXPECT_EQ(entries->entries, (std::vector<std::string>{"1 kind 0 at 99", "2 kind 1 at 99", "3 kind 2 at 99"}));
}

} // namespace
