#pragma once
// The parameter lists' model as the project file defines it: one definition per parameter (the
// value with its number format, display format and keyboard, the parameter's id, key,
// description and picture, and the tags that hide or lock it). The project root owns it for the
// whole run; the parameter-list controls build their rows from these definitions and the
// parameter-list functions sort, filter and export through them.

#include "tags/DisplayableValue.h"

#include <cstdint>
#include <memory>
#include <vector>

class TagValue;

// Met while the tag's value, taken as a truth value, equals the trigger state.
struct ParameterCondition {
    TagValue* tag = nullptr;
    uint8_t triggerState = 0;

    bool IsMet() const;
};

struct ParameterDefinition {
    static constexpr uint32_t NoDescription = 0xFFFF;
    static constexpr std::size_t MaxConditions = 4;

    uint16_t keyboardNumber = 0;
    uint8_t numberFormatKind = 0;
    uint32_t valueTagId = 0;
    uint16_t formatIndex = 0;
    uint32_t parameterId = 0;
    uint32_t descriptionTextId = NoDescription;
    uint16_t parameterKey = 0;
    uint16_t pictureNumber = 0;
    // Options 3 and 4 of the parameter's keyboard: how the value is typed in.
    uint8_t keyboardOption3 = 0;
    uint8_t keyboardOption4 = 0;
    // Conditions in record order; one whose tag the project does not have is left out.
    std::vector<ParameterCondition> lockConditions;
    std::vector<ParameterCondition> hideConditions;
    // Without a tag of its id the value has no value to show.
    std::unique_ptr<DisplayableValue> value;
    // Set by a filter whose text the description does not contain.
    uint8_t filteredOut = 0;

    bool IsVisible() const;
    bool IsLocked() const;
};

class ParameterListModel {
public:
    // The definitions in file order; a row names its definition by this index.
    std::vector<ParameterDefinition>& GetDefinitions() { return m_definitions; }
    const std::vector<ParameterDefinition>& GetDefinitions() const { return m_definitions; }
    // Null for an index beyond the definitions.
    const ParameterDefinition* GetDefinition(std::size_t index) const
    {
        return index < m_definitions.size() ? &m_definitions[index] : nullptr;
    }

private:
    std::vector<ParameterDefinition> m_definitions;
};
