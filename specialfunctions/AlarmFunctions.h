#pragma once
// The alarm functions: the operations of the alarm list on the active screen (lines, pages,
// acknowledging, help, views, priority order, auto-scroll, clearing what it shows), those of the
// alarm service itself (acknowledge all, clear the histories, the text filter) and the export of
// the alarm history to a text file. Without an alarm list on the screen the list functions do
// nothing; without an alarm service the service functions do nothing.

#include "gui/FileExportCommands.h"
#include "specialfunctions/FunctionCall.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CGUICommand;
class TagValue;

namespace Alarm {
class ServiceAbs;
}

namespace SF {

class ScreenOperations;
using PostUnderAnimation = std::function<void(CGUICommand*)>;

// 0x0000-0x0005, 0x000A, 0x000C, 0x000E, 0x000F, 0x0010, 0x0014, 0x0089: the list operation of
// the id, with the call's parameter where it takes one.
class AlarmListCommand {
public:
    explicit AlarmListCommand(ScreenOperations* screens) : m_screens(screens) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
};

// 0x000D: the list's auto-scroll: parameter -1 toggles by the state tag, 0 off, others on.
class AlarmChangeAutoScroll {
public:
    AlarmChangeAutoScroll(ScreenOperations* screens, TagValue* state) : m_screens(screens), m_state(state) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    TagValue* m_state;
};

// 0x0015: clears the history entries the list shows, in a later frame step.
class AlarmClearHistory {
public:
    AlarmClearHistory(ScreenOperations* screens, PostUnderAnimation post) : m_screens(screens), m_post(std::move(post)) {}
    std::int32_t operator()(const Call& call) const;

private:
    ScreenOperations* m_screens;
    PostUnderAnimation m_post;
};

// 0x000B: acknowledges every alarm that waits for it.
class AlarmConfirmAll {
public:
    explicit AlarmConfirmAll(Alarm::ServiceAbs* alarms) : m_alarms(alarms) {}
    std::int32_t operator()(const Call& call) const;

private:
    Alarm::ServiceAbs* m_alarms;
};

// 0x0016 (system false) and 0x0018 (system true): clears all alarm histories or the system
// history, in a later frame step.
class AlarmClearServiceHistory {
public:
    AlarmClearServiceHistory(Alarm::ServiceAbs* alarms, bool system, PostUnderAnimation post)
        : m_alarms(alarms), m_system(system), m_post(std::move(post))
    {
    }
    std::int32_t operator()(const Call& call) const;

private:
    Alarm::ServiceAbs* m_alarms;
    bool m_system;
    PostUnderAnimation m_post;
};

// 0x00DC: the alarm text filter on (parameter 1), off (others) or toggled (-1); the filter
// state tag follows.
class AlarmListFilterToggle {
public:
    AlarmListFilterToggle(Alarm::ServiceAbs* alarms, TagValue* state) : m_alarms(alarms), m_state(state) {}
    std::int32_t operator()(const Call& call) const;

private:
    Alarm::ServiceAbs* m_alarms;
    TagValue* m_state;
};

// 0x00CE, 0x00CF, 0x00D2, 0x00D3, 0x00D6-0x00D9, 0x00DD, 0x00DE: exports the alarm history (or
// the system history, or what the alarm list lets through) to a file.
class SaveHistoryInFile {
public:
    struct Settings {
        std::string dataFolder;
        bool severityColumn = false;
        // Dated names put the year first (else the day).
        bool yearFirst = false;
        std::function<std::uint32_t()> now;
    };

    SaveHistoryInFile(std::shared_ptr<FileExportTargetAbs> target, PostUnderAnimation post, Settings settings)
        : m_target(std::move(target)), m_post(std::move(post)), m_settings(std::move(settings))
    {
    }
    std::int32_t operator()(const Call& call) const;

    // The export a call of the id with that file name asks for, at history time `now`; nothing
    // for a relative name that climbs out of the data folder.
    static std::optional<FileExportRequest> BuildRequest(std::uint16_t id, std::string name, const Settings& settings,
                                                         std::uint32_t now);
    // The ids that take the file name from a string tag.
    static bool NameFromTag(std::uint16_t id);

private:
    std::shared_ptr<FileExportTargetAbs> m_target;
    PostUnderAnimation m_post;
    Settings m_settings;
};

} // namespace SF
