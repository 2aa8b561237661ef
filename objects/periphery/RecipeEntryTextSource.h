#pragma once
// The cell texts and row colours of a recipe entry list: three columns per entry, the protection
// mark ("*" or a blank), the entry's value and its name. The text of a row the recipe does not have
// is empty. The list owns its source. GUI thread only.

#include "objects/periphery/RecipeEntryListAbs.h"
#include "objects/style/ColourSource.h"

#include <cstdint>
#include <string>

class RecipeEntryTextSource final : public ColourSource {
public:
    static constexpr int kColumns = 3;

    // textColour and backgroundColour: the two colours of the list's record.
    RecipeEntryTextSource(const RecipeEntryListAbs& list, uint32_t textColour, uint32_t backgroundColour);

    using ColourSource::GetBackgroundColour;
    using ColourSource::GetTextColour;

    // Valid until the next call.
    const std::string& GetCellText(int32_t row, int32_t column);
    // The recipe's colour of the row, else the list's text colour.
    uint32_t GetTextColour(int32_t row) const;
    // The state value while the list is disabled by a state of kind 1, else its background colour.
    uint32_t GetBackgroundColour(int32_t row) const;

private:
    const RecipeEntryListAbs& m_list;
    std::string m_cellText;
};
