/*
 * Finds the caption for a child subscribed with a recipe function id. An active list answers for
 * all four ids; without one only kRecipeCurrentEntry can still get a text, read by recipe number.
 * No result leaves the caption as it is, whereas an empty string empties it.
 */
#include "controls/keyboards/KeyboardRecipeTexts.h"

#include "controls/keyboards/KeyboardCodes.h"
#include "project/ProjectRoot.h"

bool KeyboardRecipeTexts::IsRecipeFunction(std::uint16_t id)
{
    return id == Keyboards::kRecipeEntryName || id == Keyboards::kRecipeEntryName2 ||
           id == Keyboards::kRecipeCurrentEntry || id == Keyboards::kRecipeValue;
}

std::optional<std::string> KeyboardRecipeTexts::TextFor(const ProjectRoot& root, std::uint16_t id)
{
    const CurrentRecipeListAbs* list = root.GetActiveRecipeList();
    if (id == Keyboards::kRecipeCurrentEntry && list == nullptr) {
        return CurrentEntryOfRecipeNumber(root);
    }
    if (list == nullptr) {
        return std::nullopt;
    }
    switch (id) {
    case Keyboards::kRecipeEntryName: return list->GetEntryName(list->GetEntryIndex());
    case Keyboards::kRecipeEntryName2: return list->GetEntryName(list->GetIndexOperand());
    case Keyboards::kRecipeCurrentEntry: return list->GetCurrentEntryName();
    case Keyboards::kRecipeValue: return list->GetCurrentValueText();
    default: return std::nullopt;
    }
}

std::optional<std::string> KeyboardRecipeTexts::CurrentEntryOfRecipeNumber(const ProjectRoot& root)
{
    const std::uint16_t number = root.GetActiveRecipeNumber();
    // The remembered number starts at 0xFFFF, so a first call with that number gives nothing.
    if (number == m_lastRecipeNumber) {
        return std::nullopt;
    }
    // Remembered before the manager is asked: without a manager the empty text comes once, not at
    // each refresh.
    m_lastRecipeNumber = number;
    const RecipeManagerAbs* recipes = root.GetRecipeManager();
    return recipes != nullptr ? recipes->GetCurrentEntryName(number) : std::string();
}
