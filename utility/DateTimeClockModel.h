#pragma once
// The panel's clock as the screens see it: one DateTime, owned by the GUI runner, with a table of
// field accessors and field ranges. Screen objects that show or edit the date and time read and
// set the clock through it field by field (each through a tag value carrying one field); every
// change goes to the device clock; the internal tags for summer time (0x1000010) and the 12-hour
// format (0x1000011) are bound to it. Used on the GUI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

#include "utility/DateTime.h"

namespace KTN::Utility {

class DateTimeClockModel;

// What the clock model needs of a tag value of the tag model.
class ClockTagAbs {
public:
    virtual ~ClockTagAbs() = default;
    virtual uint32_t ReadUnsigned32() const = 0;
    virtual void WriteUnsigned16(uint16_t value) = 0;
    virtual void WriteBool(bool value) = 0;
    virtual void SetLimits(uint16_t minimum, uint16_t maximum) = 0;
    // Changes of the tag's value are delivered to onUpdate on the GUI thread until Unobserve.
    virtual void Observe(const void* observer, std::function<void()> onUpdate) = 0;
    virtual void Unobserve(const void* observer) = 0;
};

// The tag registry as the clock model looks its internal tags up.
class ClockTagRegistryAbs {
public:
    virtual ~ClockTagRegistryAbs() = default;
    virtual ClockTagAbs* FindTag(uint32_t tagId) = 0;
};

// Finds no tag: the clock model runs without bindings.
class ClockTagRegistryNull : public ClockTagRegistryAbs {
public:
    ClockTagAbs* FindTag(uint32_t) override { return nullptr; }
};

// The user action log's entry for a changed clock.
class ClockChangeLogAbs {
public:
    virtual ~ClockChangeLogAbs() = default;
    virtual void LogChangeSystemTime(const DateTime& oldTime, const DateTime& newTime) = 0;
};

class ClockChangeLogNull : public ClockChangeLogAbs {
public:
    void LogChangeSystemTime(const DateTime&, const DateTime&) override {}
};

// The setters of the device clock that run without a clock model (scripts, the PLC's date and
// time) set it through here, so that each set clock is reported like the model's own: the log
// that the module factory installs (the user action log) hears of it. Without one nothing is
// reported. Any thread.
class ClockChangeReport {
public:
    static void Install(ClockChangeLogAbs* log);
    // Removes the log only when it is the installed one.
    static void Remove(ClockChangeLogAbs* log);
    // Sets the device clock to the record; when it was set, the time read just before and the
    // record go to the installed log. False (the reason left in the last error) when refused.
    static bool SetSystemClock(const SystemTimeRecord& record);
};

// A screen object that shows the clock.
class ClockDisplayAbs {
public:
    virtual ~ClockDisplayAbs() = default;
    virtual void RefreshClock() = 0;
};

// An event trigger that reacts to clock changes.
class ClockEventAbs {
public:
    virtual ~ClockEventAbs() = default;
    virtual void NotifyClock(uint32_t reason) = 0;
};

// Drives one setter of the clock model from an internal tag.
class DateTimeBinding {
public:
    DateTimeBinding(DateTimeClockModel& model, ClockTagAbs& tag, uint32_t setterIndex);
    ~DateTimeBinding();
    DateTimeBinding(const DateTimeBinding&) = delete;
    DateTimeBinding& operator=(const DateTimeBinding&) = delete;

    void Bind(ClockTagAbs& tag);
    void Unbind();
    // The tag changed: its value goes to the model's setter.
    void OnUpdate();

private:
    uint32_t m_setterIndex;
    ClockTagAbs* m_tag = nullptr;
    DateTimeClockModel& m_model;
};

class DateTimeClockModel : public DateTime {
public:
    static constexpr uint32_t SummerTimeTag = 0x1000010;
    static constexpr uint32_t UsFormatTag = 0x1000011;
    static constexpr uint32_t SummerTimeSetter = 7;
    static constexpr uint32_t UsFormatSetter = 8;
    static constexpr size_t TableSize = 255;

    using Setter = std::function<void(DateTime&, uint32_t)>;
    using Getter = std::function<uint16_t(const DateTime&)>;

    DateTimeClockModel(ClockTagRegistryAbs& tags, ClockChangeLogAbs& changeLog);
    ~DateTimeClockModel() override;

    // Fills the tables, binds the two internal tags, takes the US flag from its tag, reads the clock.
    void InitAccessorTable();
    void CallFieldAccessor(ClockTagAbs& tag, uint32_t index) const;
    void ApplyFieldRange(ClockTagAbs& tag, uint32_t index) const;
    // Runs the setter; unless it is the US format, sets the device clock; refreshes the observers.
    void SetFieldAndCommit(uint32_t index, uint32_t value);
    // Sets the device clock from the record: logged on success, "Setting time failed: <reason>"
    // posted on failure (the record keeps the refused value until the next SetToNow).
    void SetSystemClock();
    void NotifyObservers() override;

    void InsertIntoFirstSet(ClockDisplayAbs* display) { m_displays.insert(display); }
    void EraseFromFirstSet(ClockDisplayAbs* display) { m_displays.erase(display); }
    void InsertIntoSecondSet(ClockEventAbs* event) { m_events.insert(event); }
    void EraseFromSecondSet(ClockEventAbs* event) { m_events.erase(event); }
    void ReleaseOwnedObjects();

    // The persisted summer-time and 12-hour settings, written to their internal tags.
    void PublishInternalTag16(bool value);
    void PublishInternalTag17(bool value);

    uint16_t LowerBound(uint32_t index) const { return index < TableSize ? m_lower[index] : 0; }
    uint16_t UpperBound(uint32_t index) const { return index < TableSize ? m_upper[index] : 0; }
    bool HasBindings() const { return m_summerTime != nullptr || m_usFormat != nullptr; }

private:
    ClockTagRegistryAbs& m_tags;
    ClockChangeLogAbs& m_changeLog;
    std::array<Setter, TableSize> m_setters{};
    std::array<Getter, TableSize> m_getters{};
    std::array<uint16_t, TableSize> m_lower{};
    std::array<uint16_t, TableSize> m_upper{};
    std::set<ClockDisplayAbs*> m_displays;
    std::set<ClockEventAbs*> m_events;
    std::unique_ptr<DateTimeBinding> m_summerTime;
    std::unique_ptr<DateTimeBinding> m_usFormat;
};

} // namespace KTN::Utility
