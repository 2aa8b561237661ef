/*
 * Lets the operator edit one clock field through a keyboard. ClockEntryTag adapts the button's tag
 * value to the clock model and tells the clock's own loads from entries by remembering the last
 * value in m_loaded. DateTimeEntryAction sets the field's range and a binding once, then on each
 * permitted run reloads the field, binds again and opens the keyboard.
 */
#include "objects/actions/DateTimeEntryAction.h"

#include "gui/SpecialFunctionsAbs.h"
#include "objects/actions/ScreenActions.h"
#include "objects/core/ScreenObjectCommon.h"
#include "project/ProjectRoot.h"
#include "tags/NumericValue.h"
#include "tags/TagValue.h"

ClockEntryTag::~ClockEntryTag() { Unobserve(m_observer); }

uint32_t ClockEntryTag::ReadUnsigned32() const { return static_cast<uint32_t>(m_value.AsUInt64()); }

void ClockEntryTag::WriteUnsigned16(uint16_t value)
{
    // Remembered before the value is set, because setting it can notify OnUpdate, which must
    // already recognise the load.
    m_loaded = value;
    m_value.SetFromUInt64(value);
}

void ClockEntryTag::SetLimits(uint16_t minimum, uint16_t maximum)
{
    // Limits are set on 16-bit unsigned values; a value of another type stays as it is.
    if (auto* numeric = dynamic_cast<NumericValue<uint16_t>*>(&m_value)) {
        numeric->SetMinimum(minimum);
        numeric->SetMaximum(maximum);
        m_value.SetLimitCheck(true);
    }
}

void ClockEntryTag::Observe(const void* observer, std::function<void()> onUpdate)
{
    // A further call replaces the observer and its callback without registering with the data a
    // second time.
    if (m_observer == nullptr) {
        m_value.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(this));
    }
    m_observer = observer;
    m_onUpdate = std::move(onUpdate);
}

void ClockEntryTag::Unobserve(const void* observer)
{
    if (m_observer == nullptr || observer != m_observer) {
        return;
    }
    m_value.GetData()->RemoveObserver(this);
    m_observer = nullptr;
    m_onUpdate = nullptr;
}

void ClockEntryTag::OnUpdate(DataModel::DataAbs*)
{
    // After a load of 30, a notification with 30 is dropped, while an entry of 45 is stored and
    // reported. Storing it before the callback also silences a repeated notification of 45.
    if (m_onUpdate && ReadUnsigned32() != m_loaded) {
        m_loaded = ReadUnsigned32();
        m_onUpdate();
    }
}

DateTimeEntryAction::DateTimeEntryAction(const ActionServices& services, uint16_t functionId, ScreenObjectCommon& target, TagValue& entry,
                                         uint16_t keyboard, uint8_t field, bool useKeyboardTable)
    : m_services(services), m_clock(services.clock), m_functionId(functionId), m_target(target), m_entryTag(entry),
      m_keyboard(keyboard), m_field(field), m_useKeyboardTable(useKeyboardTable)
{
    if (m_clock != nullptr) {
        m_clock->ApplyFieldRange(m_entryTag, m_field);
        m_binding = std::make_unique<KTN::Utility::DateTimeBinding>(*m_clock, m_entryTag, m_field);
    }
}

DateTimeEntryAction::~DateTimeEntryAction() { m_binding.reset(); }

uint16_t DateTimeEntryAction::KeyboardScreenId() const
{
    if (!m_useKeyboardTable) {
        return m_keyboard;
    }
    return m_services.projectRoot != nullptr ? m_services.projectRoot->GetKeyboardTable().GetScreenId(m_keyboard)
                                             : OpenKeyboardForObjectCommand::kNoKeyboard;
}

KeyboardOptions DateTimeEntryAction::Options() const
{
    KeyboardOptions options;
    const ProjectRoot* root = m_services.projectRoot;
    if (root == nullptr) {
        return options;
    }
    if (m_useKeyboardTable) {
        const KeyboardTable& table = root->GetKeyboardTable();
        options.placement = table.GetPlacement(m_keyboard);
        options.option2 = table.GetOption2(m_keyboard) ? 1 : 0;
        options.option0 = table.GetOption0(m_keyboard) ? 1 : 0;
        options.option1 = table.GetOption1(m_keyboard) ? 1 : 0;
        options.option4 = table.GetOption4(m_keyboard) ? 1 : 0;
        options.option5 = table.GetOption5(m_keyboard) ? 1 : 0;
    } else {
        // The project defaults supply four of the six fields; option4 and option5 stay 0 here.
        options.placement = root->GetKeyboardDefaultPlacement();
        options.option2 = root->GetKeyboardDefaultOption2();
        options.option0 = root->GetKeyboardDefaultOption0();
        options.option1 = root->GetKeyboardDefaultOption1();
    }
    return options;
}

bool DateTimeEntryAction::Execute(intptr_t, intptr_t)
{
    // The keyboard sets the device clock: the operator needs the right to run this function.
    SF::SpecialFunctionsAbs* registry = m_services.specialFunctions;
    if (registry == nullptr || !registry->IsAllowed(m_functionId, SF::ModeOperator)) {
        return false;
    }
    if (m_clock != nullptr) {
        // The binding is off while the field is loaded, so that the load does not reach it as an
        // entry.
        m_binding->Unbind();
        m_clock->CallFieldAccessor(m_entryTag, m_field);
        m_binding->Bind(m_entryTag);
    }
    // Without a clock the keyboard still opens, on the value as it stands.
    KeyboardAction open(m_services.screens, &m_target, KeyboardScreenId(), Options());
    return open.Execute(0, 0);
}
