#pragma once
// The panel's date and time in the title bar of the demo's main screens.

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ProjectFolder.h"

namespace Demo {

// The clock text for the title bar; its pattern comes from AddClockPattern.
ProjectWriter::ObjectRecord ClockText(PixelRect rect);
void AddClockPattern(ProjectWriter::ProjectFolder& demo);

} // namespace Demo
