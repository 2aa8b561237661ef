// Writes a plant-size project for trying the runtime on a large project:
//   projectwriter-plant [--tags N] [--screens N] [--objects N] <project folder>
// (1000 tags, 50 screens and 200 objects per screen when not given).

#include "tools/projectwriter/PlantProject.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: projectwriter-plant [--tags N] [--screens N] [--objects N] <project folder>\n");
    return 2;
}

bool ParseCount(const char* text, unsigned limit, unsigned& value)
{
    try {
        size_t used = 0;
        const unsigned long parsed = std::stoul(text, &used);
        if (text[used] != '\0' || parsed > limit) {
            return false;
        }
        value = static_cast<unsigned>(parsed);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    ProjectWriter::PlantSize size;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        unsigned* target = option == "--tags"      ? &size.tags
                           : option == "--screens" ? &size.screens
                           : option == "--objects" ? &size.objects
                                                   : nullptr;
        if (target != nullptr) {
            // Tags are int16 values of one 64 KB PLC area; screen ids stop below the system screens.
            const unsigned limit = target == &size.tags ? 30000u : target == &size.screens ? 60000u : 5000u;
            if (i + 1 >= argc || !ParseCount(argv[i + 1], limit, *target)) {
                std::fprintf(stderr, "projectwriter-plant: %s takes a number up to %u\n", option.c_str(), limit);
                return Usage();
            }
            ++i;
        } else if (folder.empty() && !option.starts_with("--")) {
            folder = option;
        } else {
            return Usage();
        }
    }
    if (folder.empty() || size.screens == 0) {
        return Usage();
    }
    try {
        ProjectWriter::WritePlantProject(size, folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "projectwriter-plant: %s\n", error.what());
        return 1;
    }
    std::printf("projectwriter-plant: %u tags, %u screens of %u objects in %s\n", size.tags, size.screens, size.objects,
                folder.c_str());
    return 0;
}
