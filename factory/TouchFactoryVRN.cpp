#include "factory/TouchFactoryVRN.h"

#include "project/ProjectRoot.h"
#include "services/BacklightVRN.h"
#include "services/HwapiBacklight.h"
#include "services/PanelService.h"

namespace KTN::Touch {

FactoryVRN::FactoryVRN(TagAccessMaker makeTagAccess) : m_makeTagAccess(std::move(makeTagAccess)) {}

std::shared_ptr<PanelServiceAbs> FactoryVRN::Create(ProjectRoot& root) {
    std::shared_ptr<TagAccessAbs> tags = m_makeTagAccess ? m_makeTagAccess(root) : nullptr;
    if (!tags) {
        tags = std::make_shared<TagAccessNull>();
    }
    auto hardware = std::make_shared<detail::HwapiBacklight>();
    auto backlight = std::make_shared<detail::BacklightVRN>(tags, hardware);
    // The configuration is asked at attach: it may not exist yet while the root is being built.
    auto backlightVolatile = [&root] {
        const ConfigAbs* configuration = root.GetConfiguration();
        return configuration && configuration->GetBacklightVolatile() != 0;
    };
    return std::make_shared<PanelService>(tags, backlight, backlightVolatile);
}

} // namespace KTN::Touch
