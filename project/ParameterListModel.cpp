#include "project/ParameterListModel.h"

#include "tags/TagValue.h"

#include <algorithm>

bool ParameterCondition::IsMet() const
{
    return tag != nullptr && tag->AsBool() == (triggerState != 0);
}

bool ParameterDefinition::IsVisible() const
{
    const auto met = [](const ParameterCondition& condition) { return condition.IsMet(); };
    return filteredOut == 0 && std::none_of(hideConditions.begin(), hideConditions.end(), met);
}

bool ParameterDefinition::IsLocked() const
{
    return std::any_of(lockConditions.begin(), lockConditions.end(),
                       [](const ParameterCondition& condition) { return condition.IsMet(); });
}
