#pragma once
// Builds the panel service for the project root: the hardware object (which connects the
// device-event sink), the backlight logic on it, and the service holding both.

#include "services/PanelServiceAbs.h"
#include "services/TagAccessAbs.h"

#include <functional>
#include <memory>

namespace KTN::Touch {

class FactoryVRN final : public FactoryAbs {
public:
    // How the services reach the project's tags and system values.
    using TagAccessMaker = std::function<std::shared_ptr<TagAccessAbs>(ProjectRoot&)>;

    // Without a maker the service has no tags (TagAccessNull).
    explicit FactoryVRN(TagAccessMaker makeTagAccess = {});

    std::shared_ptr<PanelServiceAbs> Create(ProjectRoot& root) override;

private:
    TagAccessMaker m_makeTagAccess;
};

} // namespace KTN::Touch
