#pragma once
// The release action of the date-time buttons: it loads one field of the panel clock (year down
// to second) into the entry value the button edits and opens a keyboard on it; what the operator
// accepts there is set into the clock. Setting the clock is the work of the date-time special
// functions, so the action first asks the registry whether the operator may run the button's
// function, as for every other special function.

#include "objects/actions/ActionScreens.h"
#include "objects/core/ObjectAction.h"
#include "utility/DateTimeClockModel.h"
#include "utility/UpdateObserver.h"

#include <cstdint>
#include <functional>
#include <memory>

class ScreenObjectCommon;
class TagValue;

// A tag value as the clock model reads, limits and observes it.
class ClockEntryTag final : public KTN::Utility::ClockTagAbs, public UpdateObserver {
public:
    explicit ClockEntryTag(TagValue& value) : m_value(value) {}
    ~ClockEntryTag() override;

    uint32_t ReadUnsigned32() const override;
    void WriteUnsigned16(uint16_t value) override;
    void WriteBool(bool value) override { WriteUnsigned16(value ? 1 : 0); }
    void SetLimits(uint16_t minimum, uint16_t maximum) override;
    void Observe(const void* observer, std::function<void()> onUpdate) override;
    void Unobserve(const void* observer) override;

protected:
    void OnUpdate(DataModel::DataAbs* data) override;

private:
    TagValue& m_value;
    std::function<void()> m_onUpdate;
    const void* m_observer = nullptr;
    // What the clock loaded last: a notification of that value is the load itself, not an entry.
    uint32_t m_loaded = 0xFFFFFFFF;
};

class DateTimeEntryAction final : public ObjectAction {
public:
    static constexpr uint16_t kClockKeyboard = 65006;

    // The entry value is the target's tag value (the reader gives the button one); `keyboard` is a
    // screen id, or with useKeyboardTable an index of the project's keyboard table.
    DateTimeEntryAction(const ActionServices& services, uint16_t functionId,
                        ScreenObjectCommon& target, TagValue& entry, uint16_t keyboard, uint8_t field,
                        bool useKeyboardTable);
    ~DateTimeEntryAction() override;
    bool Execute(intptr_t, intptr_t) override;
    bool RunsWhenOwnerGoes() const override { return false; }

    uint8_t GetField() const { return m_field; }
    // The keyboard screen id and options the action opens.
    uint16_t KeyboardScreenId() const;
    KeyboardOptions Options() const;

private:
    ActionServices m_services;
    KTN::Utility::DateTimeClockModel* m_clock;
    uint16_t m_functionId;
    ScreenObjectCommon& m_target;
    ClockEntryTag m_entryTag;
    std::unique_ptr<KTN::Utility::DateTimeBinding> m_binding;
    uint16_t m_keyboard;
    uint8_t m_field;
    bool m_useKeyboardTable;
};
