/*
 * Turns one page of a report screen into either a recording or a bitmap file. Both paths load the
 * page object through the same helper, which also reads its tags, then hand it to the graphics
 * wrapper for drawing. The object is owned locally and is destroyed on return, so a caller asks
 * for pages one number at a time until a result is empty or false.
 */
#include "printing/ReportPage.h"

#include "objects/containers/SubscribedControl.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/ProjectRoot.h"
#include "rendering/BmpWriter.h"
#include "screens/ScreenManager.h"
#include "utility/FileUtf8.h"

#include <memory>

namespace KTN::Print::ReportPage {

namespace {

// The page's object with its tags read; none when the report has no such page.
std::unique_ptr<SubscribedControl> LoadPage(ScreenManager& screens, const ProjectRoot& root, uint16_t screenId,
                                            int32_t page)
{
    const std::string file = root.GetScreenFilePathVariant(screenId, page);
    // The first missing page ends the report: that is not an error.
    if (!root.HoldsScreenFile(file) || !Utility::FileExists(file)) {
        return nullptr;
    }
    std::unique_ptr<SubscribedControl> pageObject = screens.LoadScreenFile(screenId, file);
    if (pageObject) {
        // The tags are read before the object is returned, so both callers draw it with its values
        // already requested.
        pageObject->ReadTagsNow();
        // Not on the display: drawn for the printout only.
        pageObject->SetInvisible(false);
    }
    return pageObject;
}

} // namespace

RecordedPage Record(ScreenManager& screens, const ProjectRoot& root, uint16_t screenId, int32_t page)
{
    // Without a graphics instance the page file is not even loaded.
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    std::unique_ptr<SubscribedControl> pageObject =
        gfx != nullptr ? LoadPage(screens, root, screenId, page) : nullptr;
    if (!pageObject) {
        return {};
    }
    RecordedPage recorded =
        RecordedPage::Make(Fixed16::ToPixels(pageObject->GetWidth()), Fixed16::ToPixels(pageObject->GetHeight()));
    // The negated corner moves the page to the surface's origin: a page whose corner is at (40,
    // 25) is drawn with the offset (-40, -25).
    if (!recorded || !gfx->DrawObjectToSurface(recorded.surface.get(), recorded.width, recorded.height, *pageObject,
                                               -pageObject->GetAbsRect().x1, -pageObject->GetAbsRect().y1)) {
        return {};
    }
    return recorded;
}

bool Dump(ScreenManager& screens, const ProjectRoot& root, uint16_t screenId, int32_t page,
          const std::string& imagePath)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    std::unique_ptr<SubscribedControl> pageObject =
        gfx != nullptr ? LoadPage(screens, root, screenId, page) : nullptr;
    if (!pageObject) {
        return false;
    }
    Rnd::BmpWriter writer(16);
    Rnd::Renderer::ScreenShot(writer, *gfx, *pageObject, "Report", imagePath);
    // Success is judged by the size the writer took on and by the file's presence, as the
    // screenshot call's own outcome is not looked at here.
    return writer.width > 0 && writer.height > 0 && Utility::FileExists(imagePath);
}

} // namespace KTN::Print::ReportPage
