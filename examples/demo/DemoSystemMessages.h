#pragma once
// The German texts of the runtime's system messages, which the German language file carries in
// place of the built-in English ones.

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>

namespace Demo {

void AddGermanSystemMessages(ProjectWriter::ProjectFolder& demo, uint32_t language);

} // namespace Demo
