#pragma once
// The operator's permissions of the demo: every part adds the functions its screens run to the
// one permission table, whatever the parts before it left there.

#include "tools/projectwriter/ProjectFolder.h"

#include <cstdint>
#include <initializer_list>

namespace Demo {

// The operator (mode 1) may run these functions besides those already allowed.
void AllowFunctions(ProjectWriter::ProjectFolder& demo, std::initializer_list<std::uint16_t> functions);

} // namespace Demo
