#include "specialfunctions/ConversionFunctions.h"

#include "gui/GuiScreenManagerAbs.h"
#include "shell/ConfigAbs.h"
#include "tags/DisplayFormat.h"

namespace SF {

namespace {

// The mode of a call from a script.
constexpr int kScriptMode = 2;

} // namespace

std::int32_t SwitchConversion::operator()(const Call& call) const
{
    if (m_formats == nullptr) {
        return 0;
    }
    const std::uint16_t index = call.first.Word();
    IndexCycler* group = m_formats->GetSelector(index);
    if (group == nullptr || group->GetIds().empty()) {
        return 0;
    }
    if (m_kind == Kind::Next) {
        group->Next();
    } else {
        const std::uint16_t position = call.second.Word();
        // A position the group does not have would silently fall back to its first format.
        if (position >= group->GetIds().size()) {
            return 0;
        }
        group->SetPosition(position);
    }
    const std::uint16_t kept = m_formats->KeptNumber(index);
    if (m_configuration != nullptr && kept != DisplayFormatTable::NotKept) {
        m_configuration->SetCurrentConversionsEntry(kept, static_cast<std::uint16_t>(group->GetPosition()));
    }
    if (call.mode != kScriptMode && m_screens != nullptr) {
        m_screens->NotifyConversionChanged();
    }
    return 1;
}

} // namespace SF
