/*
 * Lets tags and screen objects change the device clock one field at a time through a table of
 * setters. A change of a bound tag runs through its binding into SetFieldAndCommit, which updates
 * the record, writes it to the device clock unless only the US format changed, and then tells
 * displays and event triggers. InitAccessorTable must run before the accessors do anything, as the
 * constructor leaves the tables empty. Callers without a model set the clock through
 * ClockChangeReport, which shares one process-wide log pointer.
 */
#include "utility/DateTimeClockModel.h"

#include "utility/SystemMessagePosters.h"
#include "utility/SystemErrorText.h"

#include <atomic>

namespace KTN::Utility {

namespace {

// A function-local static is built on first use, so the slot is ready even for a caller that runs
// during static initialization. It does not own the log.
std::atomic<ClockChangeLogAbs*>& ReportSlot()
{
    static std::atomic<ClockChangeLogAbs*> slot{nullptr};
    return slot;
}

} // namespace

// Replaces an earlier log. The installer keeps ownership and must remove the log before destroying
// it.
void ClockChangeReport::Install(ClockChangeLogAbs* log) { ReportSlot().store(log); }

// The compare and the clearing are one atomic step, so a log that another thread has installed in
// the meantime stays.
void ClockChangeReport::Remove(ClockChangeLogAbs* log)
{
    ClockChangeLogAbs* expected = log;
    ReportSlot().compare_exchange_strong(expected, nullptr);
}

bool ClockChangeReport::SetSystemClock(const SystemTimeRecord& record)
{
    // Must be read before the clock is set, or the log would show the new time twice.
    const DateTime oldTime;
    if (!record.SetSystemClock()) {
        return false;
    }
    if (ClockChangeLogAbs* log = ReportSlot().load()) {
        log->LogChangeSystemTime(oldTime, DateTime::ConstructFromSystemTime(record));
    }
    return true;
}

DateTimeBinding::DateTimeBinding(DateTimeClockModel& model, ClockTagAbs& tag, uint32_t setterIndex)
    : m_setterIndex(setterIndex), m_model(model)
{
    Bind(tag);
}

DateTimeBinding::~DateTimeBinding()
{
    Unbind();
}

// The callback captures this object's address, so the binding must stay where it is until Unbind.
// A binding that already has a tag needs Unbind first, as only the latest tag is remembered.
void DateTimeBinding::Bind(ClockTagAbs& tag)
{
    m_tag = &tag;
    tag.Observe(this, [this] { OnUpdate(); });
}

// May be called repeatedly; after the first call there is no tag left to leave.
void DateTimeBinding::Unbind()
{
    if (m_tag != nullptr) {
        m_tag->Unobserve(this);
        m_tag = nullptr;
    }
}

void DateTimeBinding::OnUpdate()
{
    if (m_tag != nullptr) {
        m_model.SetFieldAndCommit(m_setterIndex, m_tag->ReadUnsigned32());
    }
}

// The record holds no time until InitAccessorTable reads the clock. The registry and the log are
// kept by reference and must outlive the model.
DateTimeClockModel::DateTimeClockModel(ClockTagRegistryAbs& tags, ClockChangeLogAbs& changeLog)
    : DateTime(NoClock{}), m_tags(tags), m_changeLog(changeLog)
{
}

// Drops the bindings first, so that no tag update reaches a model being destroyed. The bound tags
// must still exist at this point.
DateTimeClockModel::~DateTimeClockModel()
{
    ReleaseOwnedObjects();
}

void DateTimeClockModel::InitAccessorTable()
{
    // One index means the same field in the setter, getter and range tables. Values are narrowed
    // without a range check; the limits only reach a tag through ApplyFieldRange.
    m_setters[0] = [](DateTime& t, uint32_t v) { t.SetMilliseconds(static_cast<uint16_t>(v)); };
    m_setters[1] = [](DateTime& t, uint32_t v) { t.SetSecond(static_cast<uint8_t>(v)); };
    m_setters[2] = [](DateTime& t, uint32_t v) { t.SetMinute(static_cast<uint8_t>(v)); };
    m_setters[3] = [](DateTime& t, uint32_t v) { t.SetHour(static_cast<uint8_t>(v)); };
    m_setters[4] = [](DateTime& t, uint32_t v) { t.SetDay(static_cast<uint8_t>(v)); };
    m_setters[5] = [](DateTime& t, uint32_t v) { t.SetMonth(static_cast<uint8_t>(v)); };
    m_setters[6] = [](DateTime& t, uint32_t v) { t.SetYear(static_cast<uint16_t>(v)); };
    // Summer time: an odd value moves the clock an hour on, an even one an hour back, across
    // midnight and month ends as the calendar has it.
    m_setters[7] = [](DateTime& t, uint32_t v) { t.StepHour((v & 1) != 0); };
    // Changes both this record's flag and the process-wide one, so records built later start in
    // the same format.
    m_setters[8] = [](DateTime& t, uint32_t v) {
        t.SetUsFormat((v & 1) != 0);
        DateTime::SetProcessUsFormat((v & 1) != 0);
    };
    m_getters[0] = [](const DateTime& t) { return t.Milliseconds(); };
    m_getters[1] = [](const DateTime& t) { return static_cast<uint16_t>(t.Second()); };
    m_getters[2] = [](const DateTime& t) { return static_cast<uint16_t>(t.Minute()); };
    m_getters[3] = [](const DateTime& t) { return static_cast<uint16_t>(t.Hour()); };
    m_getters[4] = [](const DateTime& t) { return static_cast<uint16_t>(t.Day()); };
    m_getters[5] = [](const DateTime& t) { return static_cast<uint16_t>(t.Month()); };
    m_getters[6] = [](const DateTime& t) { return t.Year(); };
    // Only slots 0 to 6 get a range; the others keep 0 to 0.
    const uint16_t lower[7] = {0, 0, 0, 0, 1, 1, 1997};
    const uint16_t upper[7] = {999, 59, 59, 23, 31, 12, 2100};
    for (size_t i = 0; i < 7; ++i) {
        m_lower[i] = lower[i];
        m_upper[i] = upper[i];
    }
    // The tag's present value is not applied here, since running the setter would move the clock
    // by an hour. A tag that is not found simply leaves the model without this binding.
    if (ClockTagAbs* summer = m_tags.FindTag(SummerTimeTag)) {
        m_summerTime = std::make_unique<DateTimeBinding>(*this, *summer, SummerTimeSetter);
    }
    if (ClockTagAbs* us = m_tags.FindTag(UsFormatTag)) {
        m_usFormat = std::make_unique<DateTimeBinding>(*this, *us, UsFormatSetter);
        const bool on = (us->ReadUnsigned32() & 1) != 0;
        SetUsFormat(on);
        DateTime::SetProcessUsFormat(on);
    }
    // Comes after the US flag is set, as SetToNow keeps that flag and tells the observers, who
    // then see time and format together.
    SetToNow();
}

// Slots without a getter, such as 7 and 8, leave the tag untouched.
void DateTimeClockModel::CallFieldAccessor(ClockTagAbs& tag, uint32_t index) const
{
    if (index < TableSize && m_getters[index]) {
        tag.WriteUnsigned16(m_getters[index](*this));
    }
}

void DateTimeClockModel::ApplyFieldRange(ClockTagAbs& tag, uint32_t index) const
{
    tag.SetLimits(LowerBound(index), UpperBound(index));
}

// The whole record goes to the device clock, not just the changed field: index 3 with value 14
// sets the hour to 14 and writes the other fields as the record holds them at that moment. The US
// format changes only the display, so the clock is left alone.
void DateTimeClockModel::SetFieldAndCommit(uint32_t index, uint32_t value)
{
    if (index < TableSize && m_setters[index]) {
        m_setters[index](*this, value);
    }
    if (index != UsFormatSetter) {
        SetSystemClock();
    }
    NotifyObservers();
}

void DateTimeClockModel::SetSystemClock()
{
    // Taken before the set, so the log can name the time that was replaced.
    const DateTime oldTime;
    if (ToSystemTimeRecord().SetSystemClock()) {
        m_changeLog.LogChangeSystemTime(oldTime, *this);
    } else {
        SystemMessage::PostError("Setting time failed: " + GetLastErrorText(), SystemMessage::Action::None);
    }
}

// Displays are told before event triggers. A member erased during a round is still called from the
// copy, so it must stay alive until the round ends.
void DateTimeClockModel::NotifyObservers()
{
    if (m_displays.empty() && m_events.empty()) {
        return;
    }
    // Copies: an observer may register or leave while it is told.
    const auto displays = m_displays;
    for (ClockDisplayAbs* display : displays) {
        display->RefreshClock();
    }
    const auto events = m_events;
    for (ClockEventAbs* event : events) {
        event->NotifyClock(1);
    }
}

// Destroying a binding also ends its observation of the tag. A second call does nothing.
void DateTimeClockModel::ReleaseOwnedObjects()
{
    m_summerTime.reset();
    m_usFormat.reset();
}

// The summer-time binding observes this same tag, so a change reported for this write runs setter
// 7 and steps the clock.
void DateTimeClockModel::PublishInternalTag16(bool value)
{
    if (ClockTagAbs* tag = m_tags.FindTag(SummerTimeTag)) {
        tag->WriteBool(value);
    }
}

// A change reported for this write comes back through the US-format binding, which updates both
// flags and refreshes the observers without setting the clock.
void DateTimeClockModel::PublishInternalTag17(bool value)
{
    if (ClockTagAbs* tag = m_tags.FindTag(UsFormatTag)) {
        tag->WriteBool(value);
    }
}

} // namespace KTN::Utility
