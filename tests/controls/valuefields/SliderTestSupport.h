#pragma once
// A screen of sliders on the headless display: tags of any numeric type in the tag registry, a
// screen file written with the project writer and read through the real object factory with the
// value-field readers, touches injected into the display and frame steps on the fake kit clock.

#include "controls/valuefields/Slider.h"
#include "controls/valuefields/ValueFieldReaders.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tags/NumericValue.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/platform/kit/KitTestSupport.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace SliderFixture {

constexpr int32_t kPx = 0x10000;
// Item pages of the frame kind: a background of 12 bytes.
constexpr uint8_t kFramePage = 1;
constexpr uint32_t kKnobColour = 0xFF404040u;

// The slider's own record after the tag id: bytes 4-31.
struct SliderBytes {
    uint8_t direction = 2;
    uint8_t flags = 0;
    uint16_t knobSize = 20;
    uint32_t fillColour = 0;
    uint8_t knobFrameStyle = 1;
    std::array<uint8_t, 8> minimum{};
    std::array<uint8_t, 8> maximum{};

    SliderBytes& Range(int64_t low, int64_t high)
    {
        std::memcpy(minimum.data(), &low, 8);
        std::memcpy(maximum.data(), &high, 8);
        return *this;
    }
    SliderBytes& RangeDouble(double low, double high)
    {
        std::memcpy(minimum.data(), &low, 8);
        std::memcpy(maximum.data(), &high, 8);
        return *this;
    }
    std::vector<uint8_t> Rest() const
    {
        std::vector<uint8_t> out(28, 0);
        out[0] = direction;
        out[1] = flags;
        out[2] = static_cast<uint8_t>(knobSize);
        out[3] = static_cast<uint8_t>(knobSize >> 8);
        std::memcpy(&out[4], &fillColour, 4);
        out[9] = knobFrameStyle;
        std::memcpy(&out[12], minimum.data(), 8);
        std::memcpy(&out[20], maximum.data(), 8);
        return out;
    }
};

class SliderScreen : public testing::Test {
protected:
    SliderScreen() : display(320, 240), world(&display, 320, 240), input(&display), root(320, 240)
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 40);
        CGUIInputWindows::SetCurrent(&input);
        RegisterValueFieldReaders(readers);
        screen.Settings().rect = {0, 0, 320, 240};
        // An ordinary screen that is not a main screen: no linked screens to preload.
        screen.Settings().kind = 2;
    }
    ~SliderScreen() override
    {
        GuiCallQueue::Instance().Clear();
        root.DeleteAllObjects();
        GuiCallQueue::Instance().Clear();
        TagRegistry::DestroyInstance();
        Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt);
    }

    template <class T>
    NumericValue<T>* MakeTag(uint32_t id, T initial = T{})
    {
        auto owned = std::make_unique<NumericValue<T>>(initial);
        NumericValue<T>* tag = owned.get();
        TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(owned)));
        return tag;
    }

    // A slider record on the screen; header byte 23 carries the touch mode and bit 7.
    ProjectWriter::ObjectRecord& AddSlider(ProjectWriter::PixelRect rect, uint32_t tagId, const SliderBytes& bytes,
                                           uint8_t objectFlags = 1)
    {
        // The knob's look: one page with a dark background.
        ProjectWriter::ItemPage knob;
        knob.frame.colour1 = {0x40, 0x40, 0x40, 0xFF};
        ProjectWriter::ObjectRecord& record =
            screen.Add(ProjectWriter::ScreenRecords::Slider(rect, tagId, bytes.Rest(), kFramePage, {knob}));
        record.Header().objectFlags = objectFlags;
        record.Header().frameStyle = 5;
        return record;
    }

    // Reads the screen and shows it on the root; false when the file was refused.
    bool Show()
    {
        const std::string path = (dir / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        ScreenObjectFactory factory(readers, ObjectReadEnvironment{});
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        const bool read = reader.Read(stream);
        auto container = reader.TakeContainer();
        shown = dynamic_cast<SubscribedControl*>(container.get());
        if (shown == nullptr) {
            return false;
        }
        root.AddObject(shown);
        container.release();
        // What the screen manager does when it shows a screen.
        shown->SetInvisible(false);
        shown->Show();
        Steps();
        return read;
    }

    // The nth object of the screen as a slider (null when it is something else).
    Slider* SliderAt(std::size_t index) const
    {
        return shown != nullptr && index < shown->GetNumberOfChildren()
                   ? dynamic_cast<Slider*>(shown->GetChild(index))
                   : nullptr;
    }

    // Frame steps until the input is handled; the tag updates run as the GUI loop runs them.
    void Steps()
    {
        for (int i = 0; i < 100; ++i) {
            GuiCallQueue::Instance().RunAll();
            root.RunOnce();
            if (!display.GetQueue().HasPending()) {
                break;
            }
        }
        GuiCallQueue::Instance().RunAll();
        root.RunOnce();
    }
    void Drag(int x1, int y1, std::initializer_list<std::pair<int, int>> path)
    {
        display.TouchDown(x1, y1);
        Steps();
        for (const auto& [x, y] : path) {
            display.TouchMove(x, y);
            Steps();
        }
        display.TouchUp(path.end()[-1].first, path.end()[-1].second);
        Steps();
        world.clock.Advance(1000);
    }
    void Tap(int x, int y)
    {
        display.TouchDown(x, y);
        display.TouchUp(x, y);
        Steps();
        world.clock.Advance(1000);
    }
    uint32_t Pixel(int x, int y) const { return display.GetPixel(x, y); }

    KitDisplay::HeadlessDisplay display;
    KitTest::World world;
    CGUIInputWindows input;
    KitTest::TestRoot root;
    TestSupport::TempDir dir;
    TestSupport::MessageRecorder messages;
    ObjectReaderTable readers;
    ProjectWriter::ScreenFile screen;
    SubscribedControl* shown = nullptr;
};

} // namespace SliderFixture
