#include "objects/core/OperatorWrite.h"

#include "communication/CommunicationDirectory.h"
#include "tags/TagValue.h"
#include "utility/SystemMessagePosters.h"
#include "utility/SystemTexts.h"

#include <algorithm>
#include <memory>

namespace {

bool HoldsSame(const TagValue& a, const TagValue& b)
{
    if (a.IsString()) {
        return a.ToString() == b.ToString();
    }
    if (a.IsFloatingPoint()) {
        return a.AsDouble() == b.AsDouble();
    }
    return a.AsInt64() == b.AsInt64() && a.AsUInt64() == b.AsUInt64();
}

// The changes as the assignment of one write to the tags' PLCs.
class ChangesAssigner final : public Tag::AssignerAbs {
public:
    explicit ChangesAssigner(const std::vector<OperatorWrite::Change>& changes) : m_changes(changes) {}
    bool Assign() override
    {
        bool all = true;
        for (const OperatorWrite::Change& change : m_changes) {
            all = change.set(*change.tag) && all;
        }
        return all;
    }
    std::vector<TagValue*> Targets() override
    {
        std::vector<TagValue*> tags;
        tags.reserve(m_changes.size());
        for (const OperatorWrite::Change& change : m_changes) {
            tags.push_back(change.tag);
        }
        return tags;
    }

private:
    const std::vector<OperatorWrite::Change>& m_changes;
};

} // namespace

OperatorWrite::Outcome OperatorWrite::Write(const std::vector<Change>& changes, bool evenUnchanged)
{
    if (m_refused) {
        return Outcome::Withheld;
    }
    // Each value tried on a copy first: one the tag's own check refuses is not written, so that
    // no tag's old value is pushed over what its PLC holds now.
    bool changing = evenUnchanged;
    for (const Change& change : changes) {
        std::unique_ptr<TagValue> probe = change.tag->Clone();
        if (!probe) {
            changing = true;
            continue;
        }
        probe->SetLimitCheck(change.tag->IsLimitCheckOn());
        if (!change.set(*probe)) {
            return Outcome::Refused;
        }
        changing = changing || !HoldsSame(*probe, *change.tag);
    }
    if (!changing) {
        return Outcome::Unchanged;
    }
    // Values of no PLC are the panel's own: they are set and logged at once.
    const bool anyPlc = std::any_of(changes.begin(), changes.end(), [](const Change& change) {
        return change.tag->GetCommIndex() != TagValue::InternalCommIndex;
    });
    if (!anyPlc) {
        for (const Change& change : changes) {
            change.set(*change.tag);
        }
        return Outcome::Written;
    }
    ChangesAssigner assigner(changes);
    if (!CommunicationDirectory::Instance().AssignAndSyncWriteList(assigner)) {
        m_refused = true;
        SystemMessage::PostError(SystemTexts::Get(SystemTexts::EntryNotWritten), SystemMessage::Action::None);
        return Outcome::NotWritten;
    }
    return Outcome::Written;
}

OperatorWrite::Outcome OperatorWrite::Once(const std::vector<Change>& changes, bool evenUnchanged)
{
    OperatorWrite touch;
    return touch.Write(changes, evenUnchanged);
}
