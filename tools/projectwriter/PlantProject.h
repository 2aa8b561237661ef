#pragma once
// A project of plant size, for trying and measuring the runtime at the scale it is used at: many
// tags on one simulated PLC and many screens full of value fields, labels and shapes, each screen
// linked to the next and the previous one.

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <filesystem>

namespace ProjectWriter {

struct PlantSize {
    unsigned tags = 1000;
    unsigned screens = 50;
    unsigned objects = 200; // per screen
};

// Screen n (1 … screens) is "Plant<n>.scr"; screen 1 is the start screen.
ProjectFolder MakePlantProject(const PlantSize& size);
void WritePlantProject(const PlantSize& size, const std::filesystem::path& root);

} // namespace ProjectWriter
