#pragma once
// What the project read needs of the recipe manager: reading the recipe definitions. The
// do-nothing variant has no recipes.

class ProjectSectionHeader;
class ProjectStream;

class RecipeManagerAbs {
public:
    virtual ~RecipeManagerAbs() = default;
    virtual bool ReadDefinitions(ProjectStream& stream, const ProjectSectionHeader& header) = 0;
};

class RecipeManagerNull : public RecipeManagerAbs {
public:
    bool ReadDefinitions(ProjectStream&, const ProjectSectionHeader&) override { return true; }
};
