#include "printing/ReportPage.h"

#include "objects/containers/SubscribedControl.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/ProjectRoot.h"
#include "rendering/BmpWriter.h"
#include "screens/ScreenManager.h"
#include "utility/FileUtf8.h"

#include <memory>

namespace KTN::Print::ReportPage {

bool Dump(ScreenManager& screens, const ProjectRoot& root, uint16_t screenId, int32_t page,
          const std::string& imagePath)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    const std::string file = root.GetScreenFilePathVariant(screenId, page);
    // The first missing page ends the report: that is not an error.
    if (gfx == nullptr || !root.HoldsScreenFile(file) || !Utility::FileExists(file)) {
        return false;
    }
    std::unique_ptr<SubscribedControl> pageObject = screens.LoadScreenFile(screenId, file);
    if (!pageObject) {
        return false;
    }
    pageObject->ReadTagsNow();
    // Not on the display: drawn into the page image only.
    pageObject->SetInvisible(false);
    Rnd::BmpWriter writer(16);
    Rnd::Renderer::ScreenShot(writer, *gfx, *pageObject, "Report", imagePath);
    return writer.width > 0 && writer.height > 0 && Utility::FileExists(imagePath);
}

} // namespace KTN::Print::ReportPage
