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
};

class RecipeManagerNull : public RecipeManagerAbs {
public:
    bool ReadDefinitions(ProjectStream&, const ProjectSectionHeader&) override { return true; }
};
