#pragma once
// What the alarm list needs of the runtime around it: the alarm service, the runtime's alarm-list
// state values that the alarm buttons show, the stored priority order, the project's alarm
// settings, the help of an alarm and the panel clock. The runtime's variant answers from the
// project root and the screen manager's help side; tests give their own.

#include "utility/DateTime.h"

#include <cstdint>
#include <string>

class ActionScreensAbs;
class ProjectRoot;
class TagValue;
namespace Alarm {
class HistoryEntry;
class ServiceAbs;
} // namespace Alarm
namespace KTN::Utility {
class DateTimeClockModel;
}

class AlarmListContextAbs {
public:
    static constexpr std::uint16_t kNoHelp = 0xFFFF;

    virtual ~AlarmListContextAbs() = default;
    virtual Alarm::ServiceAbs* Service() = 0;
    // The state values; each may be null.
    virtual TagValue* PriorityOrderState() = 0;
    virtual TagValue* HistoryShownState() = 0;
    virtual TagValue* SystemHistoryShownState() = 0;
    virtual TagValue* AutoScrollOffState() = 0;
    virtual TagValue* FilterActiveState() = 0;
    // Keeps the priority order over a restart.
    virtual void StorePriorityOrder(bool on) = 0;
    virtual std::uint32_t HistoryCapacity() const = 0;
    virtual std::uint32_t AlarmCount() const = 0;
    // The text of a name-table id ("" when the table lacks it).
    virtual std::string NameText(std::uint32_t id) const = 0;
    // The help id of the entry's alarm; kNoHelp for none and for system entries.
    virtual std::uint16_t HelpIdOf(const Alarm::HistoryEntry& entry) const = 0;
    // Whether an alarm that goes opens its help (0: off).
    virtual std::uint16_t GoneAlarmHelp() const = 0;
    // The row texts move up instead of down by the text offset.
    virtual bool TextOffsetReversed() const = 0;
    virtual KTN::Utility::DateTime Now() const = 0;
    // Posted to the GUI thread's next frame step.
    virtual void ShowHelp(std::uint16_t helpId, const Alarm::HistoryEntry& entry) = 0;
    virtual void ShowScreenFor(std::uint16_t screenId, const Alarm::HistoryEntry& entry) = 0;
};

class AlarmListContextOfRoot final : public AlarmListContextAbs {
public:
    // Each may be null: then the list has no service, no states and opens no help.
    AlarmListContextOfRoot(ProjectRoot* root, ActionScreensAbs* screens, KTN::Utility::DateTimeClockModel* clock)
        : m_root(root), m_screens(screens), m_clock(clock) {}

    Alarm::ServiceAbs* Service() override;
    TagValue* PriorityOrderState() override;
    TagValue* HistoryShownState() override;
    TagValue* SystemHistoryShownState() override;
    TagValue* AutoScrollOffState() override;
    TagValue* FilterActiveState() override;
    void StorePriorityOrder(bool on) override;
    std::uint32_t HistoryCapacity() const override;
    std::uint32_t AlarmCount() const override;
    std::string NameText(std::uint32_t id) const override;
    std::uint16_t HelpIdOf(const Alarm::HistoryEntry& entry) const override;
    std::uint16_t GoneAlarmHelp() const override { return 0; }
    bool TextOffsetReversed() const override;
    KTN::Utility::DateTime Now() const override;
    void ShowHelp(std::uint16_t helpId, const Alarm::HistoryEntry& entry) override;
    void ShowScreenFor(std::uint16_t screenId, const Alarm::HistoryEntry& entry) override;

private:
    ProjectRoot* m_root;
    ActionScreensAbs* m_screens;
    KTN::Utility::DateTimeClockModel* m_clock;
};
