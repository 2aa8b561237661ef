/*
 * Puts a screen file through the full path from record to pixel: the records in `screen` are
 * written to a temporary folder, read back by the deserializer with the object factory, hung under
 * the root of a 200 x 120 display and drawn. A test fills `screen` first and then calls Show(),
 * because later changes to the records no longer reach the objects. After that Set() and Tick()
 * change a tag or move the time and run the root again, and At() reads the resulting pixels. Blink
 * requests go through the service slot to a real scheduler, which asks the same services object
 * about pop-ups.
 */
#pragma once
// A screen read from a screen file through the real object factory and drawn on the headless
// display, with the screen manager's blink scheduler on the fake tick: what the suites of drawn
// objects share.

#include "objects/containers/SubScreenRegistry.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenServices.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/kit/CGUITimer.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "rendering/BlinkScheduler.h"
#include "rendering/OverlapScreensAbs.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tests/rendering/RenderTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenFile.h"

#include <gtest/gtest.h>

namespace ObjectsTest {

// The blink scheduler of the screen manager, seen by the objects through the screen services.
class SchedulerServices final : public ScreenServicesAbs, public BlinkSetAbs, public Rnd::OverlapScreensAbs {
public:
    SchedulerServices() { ScreenServicesSlot::Install(this); }
    ~SchedulerServices() override { ScreenServicesSlot::Remove(this); }
    SchedulerServices(const SchedulerServices&) = delete;
    SchedulerServices& operator=(const SchedulerServices&) = delete;

    // The services object is its own blink set, so what an object adds here lands in the scheduler
    // below.
    BlinkSetAbs& GetBlinkSet() override { return *this; }
    bool FullScreenCheck(const CGUIObject&) override { return true; }
    SubscribedControl* GetCurrentPopup() override { return nullptr; }
    void ReleasePressedObjects(SubscribedControl*) override {}

    bool Add(CGUIObject* object) override { return scheduler.Add(object); }
    bool Remove(CGUIObject* object) override { return scheduler.Remove(object); }
    void Clear() override { scheduler.Clear(); }
    // Phase 1 counts as on; a different value counts as off.
    bool IsPhaseOn() const override { return scheduler.GetPhase() == 1; }

    // The scheduler's questions are answered for a display without pop-ups or help. The count of 0
    // and the null pop-ups have to agree with each other.
    CGUICompositeObject* GetKitComposite() override { return nullptr; }
    bool IsAnyPopupOpen() override { return false; }
    bool IsHelpActive() override { return false; }
    CGUIObject* GetTopPopup() override { return nullptr; }
    size_t GetPopupCount() override { return 0; }
    CGUIObject* GetPopupAt(size_t) override { return nullptr; }
    bool IsSeeThrough(const CGUIObject&) override { return false; }
    bool GetScreenItem(const CGUIObject&, ScreenItem&) override { return false; }
    bool IsCoveredByPopup(const CGUIObject&) override { return false; }

    // Built with a reference to its owner. The owner's destructor body leaves the service slot
    // before this member is destroyed, so the slot does not lead to a dead scheduler.
    Rnd::BlinkScheduler scheduler{*this};
};

class DrawnScreenTest : public testing::Test {
protected:
    // The screen's rectangle has the size of `world` and of the area that Draw() invalidates;
    // change the three together. The empty device root is taken back in the destructor so that the
    // next suite starts without one.
    DrawnScreenTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        screen.Settings().kind = 2;
        screen.Settings().rect = {0, 0, 200, 120};
        screen.Settings().colour = {0, 0, 0, 255};
        environment.subScreens = &subScreens;
    }
    ~DrawnScreenTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Reads the screen, shows it on the root and draws it.
    SubscribedControl& Show()
    {
        const std::string path = (dir / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind);
        EXPECT_TRUE(reader.Read(stream));
        // The reader ends with this function, so the container is released from it and kept as a
        // plain pointer.
        shown = dynamic_cast<SubscribedControl*>(reader.TakeContainer().release());
        EXPECT_NE(shown, nullptr);
        world.root.AddObject(shown);
        // As the screen manager shows a screen.
        shown->SetInvisible(false);
        shown->Show();
        // Calls that showing the screen has posted run before the first drawing, so their effect
        // is in the first picture.
        RunGuiCalls();
        Draw();
        return *shown;
    }
    // Redraws the whole display.
    void Draw()
    {
        world.gfx->InvalidateRect(CGUIRect::FromPixels(0, 0, 200, 120));
        world.root.RunOnce();
    }
    // Needs Show() first, as `shown` is null until then. The index counts the children of the
    // screen, and a wrong Shape fails the expectation.
    template <class Shape>
    Shape& Object(std::size_t index)
    {
        auto* shape = dynamic_cast<Shape*>(shown->GetChild(index));
        EXPECT_NE(shape, nullptr);
        return *shape;
    }
    // The alpha byte is forced to 0xFF, so a stored 0x00FF0000 is compared as 0xFFFF0000.
    uint32_t At(int32_t x, int32_t y) const { return world.Pixel(x, y) | 0xFF000000u; }
    // The posted calls carry the new value to the objects before the root runs. Unlike Draw() this
    // invalidates nothing, so a missing redraw request of an object shows up as an old picture.
    void Set(TagValue* tag, int32_t value)
    {
        tag->SetFromInt32(value);
        RunGuiCalls();
        world.root.RunOnce();
    }
    // The fake time moves first, so the timers processed next already see it; the root then draws
    // what they changed.
    void Tick(uint32_t ms)
    {
        world.Advance(ms);
        CGUITimer::GetInstance().Process();
        world.root.RunOnce();
    }

    // Members are destroyed in reverse order: the tag table goes last, after the display and the
    // services, and then empties the registry and the call queue.
    TagTable tags;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    SchedulerServices services;
    SubScreenRegistry subScreens;
    RenderTest::World world{200, 120};
    ObjectReaderTable readers;
    ObjectReadEnvironment environment;
    ProjectWriter::ScreenFile screen;
    SubscribedControl* shown = nullptr;
};

struct PixelCheck {
    int32_t x, y;
    uint32_t colour;
};

} // namespace ObjectsTest
