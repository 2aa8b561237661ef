#pragma once
// The recipe texts of a keyboard's children (2064 and 2065: the names of the entries the current
// recipe list selects, 2066: the current entry's name, 2082: the list's current value), read
// from the recipe list that is current for the keyboards, or for 2066 without one from the
// recipe with the current recipe number. GUI thread only.

#include <cstdint>
#include <optional>
#include <string>

class ProjectRoot;

class KeyboardRecipeTexts {
public:
    static bool IsRecipeFunction(std::uint16_t functionId);

    // The text for a child subscribed with the function id; none when it has nothing to show.
    std::optional<std::string> TextFor(const ProjectRoot& root, std::uint16_t functionId);

private:
    std::optional<std::string> CurrentEntryOfRecipeNumber(const ProjectRoot& root);

    // The recipe whose entry 2066 showed last: the same number is not read again.
    std::uint16_t m_lastRecipeNumber = 0xFFFF;
};
