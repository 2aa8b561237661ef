#pragma once
// The trigger kinds that are not bound to the clock: cyclic, comparison with a constant or tag,
// inside or outside a range, a value change, a screen shown, and the events raised by the rest of
// the runtime (system value 112 true, a recipe entry written, start-up, an alarm of a class).
// A watched or limit tag that the registry lacks is never read: its trigger never fires.

#include "scripting/EventTrigger.h"
#include "tags/ConstDynamic.h"

#include <array>
#include <cstdint>

class CyclicTrigger final : public EventTrigger {
public:
    explicit CyclicTrigger(const TriggerSetup& setup);
    bool Evaluate() override { return true; }
    bool AwaitsEvent() override { return false; }
};

// Kind 1. Extra record: flags (bit 0 the value is a tag), operator, 2 unused, watched tag id,
// 8 value bytes.
class CompareTrigger final : public EventTrigger {
public:
    static constexpr std::size_t kExtraSize = 16;
    enum Operator : std::uint8_t { Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual };

    CompareTrigger(const TriggerSetup& setup, const std::uint8_t* extra);
    bool Evaluate() override;
    bool AwaitsEvent() override { return !m_lastResult; }
    bool IsOwnData(const DataModel::DataAbs* data) override;

private:
    TagValue* m_watched = nullptr;
    ConstDynamic m_value;
    std::uint8_t m_operator = 0;
    bool m_lastResult = false;
};

// Kinds 2 (inside) and 3 (outside). Extra record: flags (bit 0 low is a tag, bit 1 high is a
// tag), 3 unused, watched tag id, 8 bytes low, 8 bytes high.
class RangeTrigger final : public EventTrigger {
public:
    static constexpr std::size_t kExtraSize = 24;

    RangeTrigger(const TriggerSetup& setup, const std::uint8_t* extra, bool inside);
    bool Evaluate() override;
    bool AwaitsEvent() override { return !m_lastResult; }
    bool IsOwnData(const DataModel::DataAbs* data) override;

private:
    TagValue* m_watched = nullptr;
    ConstDynamic m_low;
    ConstDynamic m_high;
    bool m_inside = true;
    bool m_lastResult = false;
};

// Kind 4. Extra record: the watched tag id.
class ValueChangeTrigger final : public EventTrigger {
public:
    static constexpr std::size_t kExtraSize = 4;

    ValueChangeTrigger(const TriggerSetup& setup, const std::uint8_t* extra);
    bool Evaluate() override;
    bool AwaitsEvent() override { return true; }
    bool IsOwnData(const DataModel::DataAbs* data) override;

private:
    TagValue* m_watched = nullptr;
    double m_lastDouble = 0;
    std::uint64_t m_lastUnsigned = 0;
};

// Kind 5. Extra record: the screen id (16 bits), 2 unused.
class ScreenShownTrigger final : public EventTrigger {
public:
    static constexpr std::size_t kExtraSize = 4;

    ScreenShownTrigger(const TriggerSetup& setup, const std::uint8_t* extra);
    bool Evaluate() override;
    bool AwaitsEvent() override { return false; }

private:
    std::uint16_t m_screenId = 0;
};

// Kinds 6, 7 and 20: an event of the kind with the trigger's value.
class EventValueTrigger final : public EventTrigger {
public:
    EventValueTrigger(const TriggerSetup& setup, std::uint8_t kind, std::uint32_t value);
    bool Evaluate() override { return true; }
    bool AwaitsEvent() override { return true; }
    std::uint32_t GetEventValue() const override { return m_value; }

private:
    std::uint32_t m_value;
};

// Kinds 21, 22 and 23: an alarm of class error, warning or message came.
class AlarmClassTrigger final : public EventTrigger {
public:
    AlarmClassTrigger(const TriggerSetup& setup, std::uint8_t kind);
    bool Evaluate() override { return true; }
    bool AwaitsEvent() override { return true; }
};
