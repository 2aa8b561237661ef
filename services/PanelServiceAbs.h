#pragma once
// What start-up needs of the touchscreen and backlight service of the panel: the display size,
// the project's touch binding, attaching the touchscreen to the screen manager, switching the
// backlight on, and the device family. The do-nothing variant stands for a desktop without panel services.

#include <cstdint>
#include <memory>

class ProjectRoot;
class ScreenManagerAbs;

namespace KTN::Touch {

class PanelServiceAbs {
public:
    virtual ~PanelServiceAbs() = default;
    virtual void SetDisplaySize(uint16_t width, uint16_t height) = 0;
    // The project's touch binding: whether touch defects are reported, and the tag (by id; an id
    // without a tag binds none) that shows a defect.
    virtual void SetDefectReport(bool enabled, uint32_t tagId) = 0;
    virtual void Attach(ScreenManagerAbs& screenManager) = 0;
    virtual void BacklightOn() = 0;
    // Enables the touchscreen again and stops its status worker (the shut-down command).
    virtual void Stop() = 0;
};

class PanelServiceNull : public PanelServiceAbs {
public:
    void SetDisplaySize(uint16_t, uint16_t) override {}
    void SetDefectReport(bool, uint32_t) override {}
    void Attach(ScreenManagerAbs&) override {}
    void BacklightOn() override {}
    void Stop() override {}
};

class FactoryAbs {
public:
    virtual ~FactoryAbs() = default;
    virtual std::shared_ptr<PanelServiceAbs> Create(ProjectRoot& root) = 0;
};

class FactoryNull : public FactoryAbs {
public:
    std::shared_ptr<PanelServiceAbs> Create(ProjectRoot&) override { return std::make_shared<PanelServiceNull>(); }
};

} // namespace KTN::Touch
