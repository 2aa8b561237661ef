/*
 * Builds the date and time text for a title bar and stores its pattern in the name table under one
 * shared id, so a project needs both functions.
 */
#include "examples/demo/DemoClock.h"

namespace Demo {

namespace {

// Name-table string: the clock's format.
constexpr uint32_t kClockPatternId = 0xFFFF0120;
const Colour kTitleBar{40, 60, 110, 255};

} // namespace

ProjectWriter::ObjectRecord ClockText(PixelRect rect)
{
    ProjectWriter::ItemPage page = FieldPage({255, 255, 255, 255}, kTitleBar, 16);
    return Records::DateTimeText(rect, kClockPatternId, kTextOnly, page);
}

void AddClockPattern(ProjectWriter::ProjectFolder& demo) { demo.TagNames().Set(kClockPatternId, "DD.MM.YYYY hh:mm:ss"); }

} // namespace Demo
