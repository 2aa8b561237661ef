// The action-definition table, the trigger table and the trigger records of a project file: the
// input is a whole project file. Its triggers are read, activated, polled by the cycle and the
// clock, sent every event kind and deactivated, over a small tag set and a host that does
// nothing; nothing may read outside the file or outlive the manager.

#include "fuzz/FuzzSupport.h"
#include "fuzz/FuzzTarget.h"
#include "gui/SpecialFunctionsAbs.h"
#include "project/UserCommandsAbs.h"
#include "scripting/EventManager.h"
#include "scripting/ScriptHost.h"
#include "scripting/ScriptRuntime.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "utility/DateTimeClockModel.h"
#include "utility/GuiCallQueue.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

class TriggerHost : public ScriptHostNull {
public:
    std::string GetName(std::uint32_t) const override { return "name"; }
    std::string GetProjectFilePath() const override { return path; }
    bool IsScreen(std::uint16_t) const override { return true; }
    std::uint8_t GetCommunicationCount() const override { return 1; }
    std::uint16_t GetCurrentScreenId() const override { return 1; }
    bool RegisterClockEvent(KTN::Utility::ClockEventAbs& event, bool insert) override
    {
        if (insert) {
            clock.insert(&event);
        } else {
            clock.erase(&event);
        }
        return true;
    }

    std::string path;
    std::set<KTN::Utility::ClockEventAbs*> clock;
};

constexpr std::uint32_t kStepLimit = 1000;
constexpr std::size_t kLaterCalls = 16;

void MakeTriggerTags()
{
    TagRegistry::DestroyInstance();
    TagRegistry& registry = TagRegistry::Instance();
    registry.AppendBucket(1, 4);
    registry.SetValue(1, TagRegistry::ValueWord::Owned(MakeNumericValueS32(5)));
    registry.SetValue(2, TagRegistry::ValueWord::Owned(MakeNumericValueU16(7)));
    registry.SetValue(3, TagRegistry::ValueWord::Owned(MakeNumericValueDouble(0.5)));
    registry.SetValue(4, TagRegistry::ValueWord::Owned(MakeNumericValueU8(0x7F)));
}

} // namespace

HMI_FUZZ_TARGET(event_triggers)
{
    MakeTriggerTags();
    auto host = std::make_shared<TriggerHost>();
    std::vector<std::uint8_t> file(data, data + size);
    file.resize(std::max<std::size_t>(file.size(), ProjectSectionHeader::kSize), 0);
    host->path = Fuzz::WriteScratchFile("triggers/project.bin", file);
    ProjectSectionHeader header;
    std::memcpy(header.Data(), file.data(), ProjectSectionHeader::kSize);
    {
        EventManager events(host);
        ProjectStream stream;
        if (stream.Open(host->path) && events.Deserialize(stream, header)) {
            // Scripts that loop for ever and triggers that fire themselves are what the project
            // asks for; short bounds let the input show what else it does.
            events.Runtime().SetStepLimit(kStepLimit);
            events.ActivateTriggers();
            for (std::uint8_t kind = 0; kind < 25; ++kind) {
                events.RaiseEvent(kind % 2 == 0, kind, kind == 7 ? 3 : 0xFFFFFFFF);
            }
            for (int cycle = 0; cycle < 3; ++cycle) {
                TagRegistry::Instance().Find(1)->SetFromInt32(cycle);
                GuiCallQueue::Instance().RunAll(kLaterCalls);
                events.Process();
                const std::set<KTN::Utility::ClockEventAbs*> registered = host->clock;
                for (KTN::Utility::ClockEventAbs* event : registered) {
                    event->NotifyClock(1);
                }
            }
            events.DeactivateTriggers();
        }
    }
    GuiCallQueue::Instance().RunAll(kLaterCalls);
    GuiCallQueue::Instance().Clear();
    TagRegistry::DestroyInstance();
}
