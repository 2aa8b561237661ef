#pragma once
// What a recipe entry list offers its text source: the entries of its recipe, the recipe's row
// colours and the list's common member (its record colours and its state). The recipe list
// control implements it. GUI thread only.

#include <cstdint>
#include <string>

class ScreenObjectCommon;

struct RecipeEntryRecord {
    bool isProtected = false;
    int32_t value = 0;
    std::string name;
};

class RecipeEntryListAbs {
public:
    virtual ~RecipeEntryListAbs() = default;
    // False when the row is negative or not below the recipe's entry count.
    virtual bool GetEntryRecord(int32_t row, RecipeEntryRecord& record) const = 0;
    // The text colour the recipe's definition gives the row; false when it gives none.
    virtual bool GetRowColour(int32_t row, uint32_t& colour) const = 0;
    // The list's common member (its kit object is the list's).
    virtual const ScreenObjectCommon& GetListCommon() const = 0;
};
