#pragma once
// What the project read needs of the recipe manager: reading the recipe definitions; and what
// the keyboard screens show of a recipe. The do-nothing variant has no recipes.

#include <cstdint>
#include <string>

class ProjectSectionHeader;
class ProjectStream;

class RecipeManagerAbs {
public:
    virtual ~RecipeManagerAbs() = default;
    virtual bool ReadDefinitions(ProjectStream& stream, const ProjectSectionHeader& header) = 0;
    // The name of the current entry of recipe `recipeNumber` as its definition keeps it; empty
    // for a recipe without a definition.
    virtual std::string GetCurrentEntryName(std::uint16_t /*recipeNumber*/) const { return {}; }

    // The entry operations the scripts start (recipe = definition index); the manager reports
    // its own failures. Entry 0xFFFF loads the recipe's current entry.
    virtual void LoadEntry(std::uint16_t /*recipe*/, std::uint16_t /*entry*/) {}
    virtual void SaveEntry(std::uint16_t /*recipe*/, std::uint16_t /*entry*/) {}
    virtual void SaveCurrentEntry(std::uint16_t /*recipe*/) {}
    virtual void LoadSelectedEntry(std::uint16_t /*recipe*/) {}
    // True once after each completed transfer of an entry of the recipe to the PLC: the call
    // clears the mark. False for a recipe without a definition.
    virtual bool TakeLoadedFlag(std::uint16_t /*recipe*/) { return false; }
};

class RecipeManagerNull : public RecipeManagerAbs {
public:
    bool ReadDefinitions(ProjectStream&, const ProjectSectionHeader&) override { return true; }
};
