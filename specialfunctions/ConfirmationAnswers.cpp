#include "specialfunctions/ConfirmationAnswers.h"

#include "specialfunctions/SpecialFunctions.h"

namespace SF {

namespace {

bool RunsScriptAfter(std::uint16_t id) { return id == 0x04C0 || id == 0x04C1 || id == 0x04C2; }

} // namespace

std::int32_t AnswerKey::operator()(const Call& call) const
{
    PendingConfirmation& pending = m_registry->GetPendingConfirmation();
    pending.state = m_answer == Answer::Cancel ? PendingConfirmation::Cancelled : PendingConfirmation::Confirmed;
    const Argument first = pending.first;
    const Argument second = pending.second;
    const int ran = m_registry->Execute(pending.id, first, second, nullptr, ModeOperator, -1);
    // A re-run that never asked (unknown or refused id) leaves the answer behind; the next
    // request must ask again rather than take it for its own.
    pending.state = PendingConfirmation::NoAnswer;
    if (ran != 0 && RunsScriptAfter(call.id)) {
        m_scripts->RunEventScript(call.first.Word(), 0);
    }
    if (m_answer == Answer::Yes) {
        return 0;
    }
    return ran;
}

} // namespace SF
