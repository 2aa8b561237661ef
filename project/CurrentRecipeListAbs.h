#pragma once
// The recipe list that is being worked with, as the keyboard screens read it for their recipe
// texts; the project root keeps it (null: none). The recipe list control implements it. GUI
// thread only.

#include <cstdint>
#include <string>

class CurrentRecipeListAbs {
public:
    virtual ~CurrentRecipeListAbs() = default;
    // The list's two selection values: its own entry index and its index operand (a tag or the
    // constant 0).
    virtual std::int32_t GetEntryIndex() const = 0;
    virtual std::int32_t GetIndexOperand() const = 0;
    // The name of entry `index` of the list's recipe; empty when there is no such entry.
    virtual std::string GetEntryName(std::int32_t index) const = 0;
    // The name of the current entry as the recipe's definition keeps it; empty without one.
    virtual std::string GetCurrentEntryName() const = 0;
    // The list's current value as text.
    virtual std::string GetCurrentValueText() const = 0;
};
