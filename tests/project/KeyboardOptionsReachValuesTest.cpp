// Options 3 and 4 of a keyboard hide the value it enters: value pictures, input pictures and bar
// graphs read with the runtime's readers, over a project root the module factory makes and
// whose keyboard table comes from the project file, give their values the options of their
// keyboard.

#include "controls/gauges/GaugeReaders.h"
#include "factory/FactoryVRN.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectBases.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ProjectModelSectionReaders.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectSectionHeader.h"
#include "shell/ProjectStream.h"
#include "tags/DisplayableValue.h"
#include "tests/fixtures/TempDir.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectFile.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ProjectTableSections.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

namespace OptionHeaderSlot = ProjectHeaderLayout::Slot;
namespace OptionScreenRecords = ProjectWriter::ScreenRecords;

// Takes keyboard options from a written project file through to the values on a screen. The
// keyboard table is read into the project root first, because the screen's objects find their
// keyboard's options there while they are read. A screen file with three kinds of object per
// keyboard is then written, read back and searched for the values of its objects. One shared tag
// stands behind them, so differences between the values come from the keyboards.
constexpr uint32_t kOptionsTag = 5;

// Holds the project root, the tag and the screen read last, and sets the device root so that
// temporary folders are used as real paths.
class KeyboardOptionsReachValuesTest : public testing::Test {
protected:
    KeyboardOptionsReachValuesTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~KeyboardOptionsReachValuesTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Keyboard 0 shows its value, 1 hides it, 2 hides it behind a fixed mask.
    void ReadKeyboardTable()
    {
        ProjectWriter::ProjectFile file;
        auto keyboards = std::make_shared<ProjectWriter::KeyboardSection>();
        keyboards->AddKeyboard(65001, 0);
        keyboards->AddKeyboard(65001, 1);
        keyboards->AddKeyboard(65001, 2);
        file.SetSection(OptionHeaderSlot::KeyboardIndexRecords, keyboards);
        auto options = std::make_shared<ProjectWriter::KeyboardOptionSection>();
        // One options record per keyboard, in the same order: 0x08 sets bit 3, and 0x18 sets bits
        // 3 and 4.
        options->AddOptions(0x00, 0);
        options->AddOptions(0x08, 0);
        options->AddOptions(0x18, 0);
        file.SetSection(OptionHeaderSlot::KeyboardOptionRecords, options);
        const std::vector<uint8_t> bytes = file.Build();
        ProjectWriter::WriteFileBytes(dir.Path() / "p.vpj", bytes);
        ProjectStream stream;
        ASSERT_TRUE(stream.Open((dir.Path() / "p.vpj").string()));
        ProjectSectionHeader header;
        // The header comes from the same bytes as the file, so its section entries match what the
        // stream holds.
        std::copy(bytes.begin(), bytes.begin() + ProjectSectionHeader::kSize, header.Data());
        ProjectModelSectionReaders readers;
        // ASSERT is possible because the method returns void, but a failure ends this method and
        // not the calling test.
        ASSERT_TRUE(readers.ReadKeyboardTable(*root, stream, header));
    }

    // The value each object of the screen stands for, by its left edge.
    std::map<int, DisplayableValue*> ReadValues(const ProjectWriter::ScreenFile& screen)
    {
        const std::string path = (dir.Path() / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        // EXPECT instead of ASSERT, since a method that returns a value cannot use the fatal form.
        EXPECT_TRUE(stream.Open(path));
        ObjectReaderTable table;
        // Gauges register apart from the other objects, and the screen contains both, so both
        // calls come before the factory is used.
        RegisterObjectReaders(table);
        RegisterGaugeReaders(table);
        ObjectReadEnvironment environment;
        environment.projectRoot = root.get();
        ScreenObjectFactory factory(table, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind);
        EXPECT_TRUE(reader.Read(stream));
        // Kept in the fixture because the returned pointers were obtained from this container's
        // children; a second call would replace it.
        read.reset(dynamic_cast<SubscribedControl*>(reader.TakeContainer().release()));
        std::map<int, DisplayableValue*> values;
        if (read == nullptr) {
            return values;
        }
        for (CGUIObject* child : read->GetChildren()) {
            if (auto* object = dynamic_cast<ScreenObjectBaseWithTagRef*>(child)) {
                // Coordinates are fixed point with 16 fraction bits, so the division gives whole
                // pixels. Objects with the same left edge would overwrite each other in the map.
                values[child->GetAbsRect().x1 / 0x10000] = object->Common().GetTagRef();
            }
        }
        return values;
    }

    TestSupport::TempDir dir;
    ObjectsTest::TagTable tags;
    std::shared_ptr<Factory::VRN> modules = Factory::VRN::Create(0);
    // Declared before the root, which receives its address, so it is still there when the root is
    // destroyed.
    uint32_t word = 0;
    std::unique_ptr<ProjectRoot> root =
        std::make_unique<ProjectRoot>(false, false, false, false, modules, nullptr, nullptr, nullptr, &word);
    // Declared after the root so that the screen's objects are destroyed before the project they
    // were read with.
    std::unique_ptr<SubscribedControl> read;
};

TEST_F(KeyboardOptionsReachValuesTest, PicturesAndBarGraphsHideTheirValueAsTheirKeyboardSays)
{
    tags.Make(kOptionsTag, 42);
    ReadKeyboardTable();
    ProjectWriter::ScreenFile screen;
    screen.Settings().kind = 1;
    for (uint16_t keyboard = 0; keyboard < 3; ++keyboard) {
        // Left edges are x, x + 10 and x + 20, so keyboard 2 has 200, 210 and 220. They stay
        // distinct, and dividing by 100 gives the keyboard back.
        const auto x = static_cast<int16_t>(100 * keyboard);
        OptionScreenRecords::ValueRecord value;
        value.tagId = kOptionsTag;
        value.keyboard = keyboard;
        const std::vector<ProjectWriter::ItemPage> pages(3);
        screen.Add(OptionScreenRecords::ValuePicture({x, 0, static_cast<int16_t>(x + 60), 20}, value, true, 0, pages));
        const ProjectWriter::PixelRect input{static_cast<int16_t>(x + 10), 30, static_cast<int16_t>(x + 70), 50};
        screen.Add(OptionScreenRecords::InputPicture(input, kOptionsTag, keyboard, 0, {ProjectWriter::ItemPage{}}));
        ProjectWriter::ControlRecords::BargraphFields bar;
        bar.tagId = kOptionsTag;
        bar.keyboardIndex = keyboard;
        screen.Add(ProjectWriter::ControlRecords::Bargraph(
            {static_cast<int16_t>(x + 20), 60, static_cast<int16_t>(x + 40), 160}, bar));
    }
    const std::map<int, DisplayableValue*> values = ReadValues(screen);
    // Three objects for each of three keyboards. Fewer would mean that an object was not read or
    // that two shared a left edge.
    ASSERT_EQ(values.size(), 9u);
    for (const auto& [left, value] : values) {
        SCOPED_TRACE(left);
        ASSERT_NE(value, nullptr);
        const int keyboard = left / 100;
        EXPECT_EQ(value->IsPassword(), keyboard >= 1) << "option 3 hides the value";
        EXPECT_EQ(value->IsFixedMask(), keyboard == 2) << "option 4 masks it with a fixed text";
        if (keyboard == 2) {
            // The tag holds 42, yet four stars appear: the fixed mask does not show the length of
            // the value.
            EXPECT_EQ(value->GetText(), "****");
        }
    }
}

} // namespace
