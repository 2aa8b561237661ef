#pragma once
// The pages of a report screen: page n is the screen's file with the page number before its
// extension (page 0 the screen's own file). A page is read apart from the screens shown, its tags
// are read from the PLCs once, and it is drawn into a page image or recorded for the document;
// the page object goes again at once. GUI thread only.

#include "printing/RecordedPage.h"

#include <cstdint>
#include <string>

class ProjectRoot;
class ScreenManager;

namespace KTN::Print::ReportPage {

// Writes page `page` of report screen `screenId` as a 16-bit BMP file at `imagePath`. False,
// without a message, when the report has no such page; a page file that cannot be read is
// reported by the screen reader.
bool Dump(ScreenManager& screens, const ProjectRoot& root, uint16_t screenId, int32_t page,
          const std::string& imagePath);
// Records page `page` of report screen `screenId` through the same drawing calls, for the
// document to draw at its own resolution; empty, without a message, when the report has no such
// page.
RecordedPage Record(ScreenManager& screens, const ProjectRoot& root, uint16_t screenId, int32_t page);

} // namespace KTN::Print::ReportPage
