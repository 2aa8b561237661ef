/*
 * Sets up the kit's font wrapper and the first value of the GUI command handler, and deletes the
 * font wrapper instance at the end of its lifetime.
 */
#include "rendering/ResourceClasses.h"

#include "platform/kit/CGUICommand.h"
#include "platform/kit/gfx/CFntWrapFreeTypeeGML.h"
#include "rendering/GraphicsWrapper.h"
#include "utility/Exceptions.h"
#include "utility/Logging.h"

namespace Rnd {

namespace {

constexpr const char* kAllocationFailure = "ConstructResourceClasses: Could not allocate graphics wrapper.";

} // namespace

ResourceClasses::ResourceClasses(GraphicsWrapper* wrapper, bool smoothFonts) : m_wrapper(wrapper)
{
    CFntWrapFreeTypeeGML* fonts = nullptr;
    try {
        GraphicsWrapper* target = m_wrapper != nullptr ? m_wrapper : GraphicsWrapper::Current();
        // The font wrapper is created only when no graphics wrapper was passed in; it then uses
        // the current wrapper's screen, or null if there is none. Otherwise fonts stays null and
        // the settings below are skipped.
        if (m_wrapper == nullptr) {
            fonts = CFntWrapFreeTypeeGML::CreateInstance(target ? target->GetScreen() : nullptr, 0x20000, 10, 10);
        }
    } catch (...) {
        if (IsLogLineEnabled(lq::Logger::Log::Error, "RendererResources")) {
            LogLine(lq::Logger::Log::Error, "RendererResources") << kAllocationFailure << "\n";
        }
        // Whatever was thrown, callers see only this one exception type and message.
        throw Exception(kAllocationFailure);
    }
    if (fonts != nullptr) {
        fonts->SetSyntheticSlant(true);
        fonts->SetMonochrome(!smoothFonts);
    }
    CGUICommandHandler::GetInstance().SetFirstValue(100);
}

ResourceClasses::~ResourceClasses()
{
    CFntWrapFreeTypeeGML::DeleteInstance();
}

} // namespace Rnd
