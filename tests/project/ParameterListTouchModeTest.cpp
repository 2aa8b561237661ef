// The parameter list as the runtime's list readers make it over a project root the module factory
// makes: the touch mode of its object header decides which touches name the selected parameter
// (and may open its keyboard). Mode 3 asks a double click first, mode 1 takes a plain touch.

#include "controls/lists/ListControlFactory.h"
#include "controls/lists/ListReaders.h"
#include "controls/lists/ParameterList.h"
#include "factory/FactoryVRN.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ParameterListModel.h"
#include "project/ProjectRoot.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tests/objects/support/ObjectsTestSupport.h"
#include "tools/projectwriter/ControlRecords.h"
#include "tools/projectwriter/ProjectFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kTouchModeSelectedTag = 7;
// Coordinates are fixed point with 16 fraction bits, so one pixel is 0x10000 units.
constexpr int32_t kTouchModePx = 0x10000;

// Holds a real project root with three parameters and reads a list over it from a screen file. The
// touch mode thus takes the same way through header and reader as in a project.
class ParameterListTouchModeTest : public testing::Test {
protected:
    // The members are built before this body runs, so the root and its tag table are ready to be
    // filled. The parameters get the ids 100 to 102, all under key 1, with the tags 10 to 12 as
    // values.
    ParameterListTouchModeTest()
    {
        Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path());
        for (uint32_t i = 0; i < 3; ++i) {
            ParameterDefinition definition;
            definition.parameterId = 100 + i;
            definition.parameterKey = 1;
            definition.value = std::make_unique<DisplayableValue>(tags.Make(10 + i), 0, nullptr, 0, 0);
            root->GetParameterListModel()->GetDefinitions().push_back(std::move(definition));
        }
        // Starts at 0, which is no parameter's id, so a value of 100 or more was written by the
        // list.
        selected = tags.MakeU32(kTouchModeSelectedTag, 0);
    }
    ~ParameterListTouchModeTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // Writes a screen with one parameter list, reads it back with the list readers and returns the
    // list, or null if no list came out. The list belongs to the container held in read, so the
    // pointer is good until the next call.
    ParameterList* Read(uint8_t touchMode)
    {
        ProjectWriter::ControlRecords::ParameterListFields fields;
        fields.options = 0x0E | 0x20; // id, description and value, by id
        // RowY counts with the same 20 pixels; the two must be changed together.
        fields.rowHeight = 20;
        fields.selectedParameterTag = kTouchModeSelectedTag;
        fields.parameterKeys = {1};
        ProjectWriter::ObjectRecord record = ProjectWriter::ControlRecords::ParameterList({0, 0, 300, 200}, fields);
        // The touch mode is carried by the flags of the object header and not by the fields of the
        // list.
        record.Header().objectFlags = touchMode;
        record.Header().objectNumber = 40;
        ProjectWriter::ScreenFile screen;
        screen.Settings().kind = 1;
        screen.Add(std::move(record));
        const std::string path = (dir.Path() / "Screen_1.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        EXPECT_TRUE(stream.Open(path));
        ObjectReaderTable table;
        RegisterListReaders(table, std::make_shared<ListControlFactoryVRN>());
        ObjectReadEnvironment environment;
        environment.projectRoot = root.get();
        ScreenObjectFactory factory(table, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 1, ScreenDeserializer::kAnyKind);
        EXPECT_TRUE(reader.Read(stream));
        read.reset(dynamic_cast<SubscribedControl*>(reader.TakeContainer().release()));
        if (read == nullptr || read->GetChildren().empty()) {
            return nullptr;
        }
        return dynamic_cast<ParameterList*>(read->GetChildren().front());
    }
    // Gives the middle of a row: for position 2 that is 2 * 20 + 10 = 50 pixels below the top of
    // the list. The edge y1 is already in fixed-point units and is added unscaled. The position
    // counts from the top row shown.
    int32_t RowY(const ParameterList& list, int position) const
    {
        return (position * 20 + 10) * kTouchModePx + list.GetAbsRect().y1;
    }

    TestSupport::TempDir dir;
    ObjectsTest::TagTable tags;
    std::shared_ptr<Factory::VRN> modules = Factory::VRN::Create(0);
    // The root is given the address of this word, so it is declared before the root and outlives
    // it.
    uint32_t word = 0;
    std::unique_ptr<ProjectRoot> root =
        std::make_unique<ProjectRoot>(false, false, false, false, modules, nullptr, nullptr, nullptr, &word);
    TagValue* selected = nullptr;
    // Declared last and so destroyed first, while the root that its controls were read against
    // still exists.
    std::unique_ptr<SubscribedControl> read;
};

TEST_F(ParameterListTouchModeTest, ADoubleClickListNamesItsParameterOnlyAfterTheDoubleClick)
{
    ParameterList* list = Read(3);
    ASSERT_NE(list, nullptr);
    list->DoClick(0, RowY(*list, 2));
    EXPECT_EQ(list->Core().Selected(), 2) << "the touch selects";
    // 100 is the parameter of the first row, not of the touched one, which would be 102. Selection
    // and named parameter are therefore allowed to differ in this mode.
    EXPECT_EQ(selected->AsInt32(), 100) << "but a plain touch does not name the row";
    // The double click is reported first and the click after it does the naming, so the order of
    // these two calls matters.
    list->OnDoubleClick(0, RowY(*list, 2));
    list->DoClick(0, RowY(*list, 2));
    EXPECT_EQ(selected->AsInt32(), 102);
}

TEST_F(ParameterListTouchModeTest, APlainListNamesItsParameterAtTheTouch)
{
    ParameterList* list = Read(1);
    ASSERT_NE(list, nullptr);
    // Row 1 holds parameter 101, and a single touch is enough to write it.
    list->DoClick(0, RowY(*list, 1));
    EXPECT_EQ(selected->AsInt32(), 101);
}

} // namespace
