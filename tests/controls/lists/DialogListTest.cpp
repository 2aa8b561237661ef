// The dialog's list box (key function 1172 of a keyboard or dialog screen) as the screen reader
// makes it: a text list over the source handed over for the dialog, registered as the host's
// list area, whose selected text goes into the host.

#include "controls/lists/DialogListFactory.h"
#include "controls/lists/TextListControl.h"
#include "objects/actions/ButtonReaders.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/popups/KeyHostAbs.h"
#include "objects/popups/KeyboardChildPartsAbs.h"
#include "objects/reading/ObjectReaderTable.h"
#include "objects/reading/ScreenObjectFactory.h"
#include "platform/os/DeviceConfig.h"
#include "project/ScreenDeserializer.h"
#include "shell/ProjectStream.h"
#include "tests/fixtures/TempDir.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Records = ProjectWriter::ScreenRecords;

class DialogHost final : public KeyHostAbs, public KeyboardListTextTargetAbs {
public:
    void RegisterFunctionButton(ScreenObjectInterface&, std::uint16_t) override {}
    void RegisterKeyValue(std::uint16_t, std::uint16_t) override {}
    void SetListArea(ScreenObjectInterface& listBox) override { area = &listBox; }
    void RegisterPasswordButton(ScreenObjectInterface&, std::uint16_t) override {}
    bool TakesListText() const override { return true; }
    void SetListText(const std::string& text) override { texts.push_back(text); }

    ScreenObjectInterface* area = nullptr;
    std::vector<std::string> texts;
};

// Screen files are read from the host's paths.
class DialogListTest : public testing::Test {
protected:
    DialogListTest() { Os::DeviceConfig::Instance().SetDeviceRoot(std::filesystem::path()); }
    ~DialogListTest() override { Os::DeviceConfig::Instance().SetDeviceRoot(std::nullopt); }

    // A dialog screen with its list box (1172), read as the screen reader reads it for the host.
    std::unique_ptr<SubscribedControl> ReadDialog(const std::shared_ptr<SelectionListHandover>& handover,
                                                  DialogHost& host)
    {
        RegisterKeyboardButtonReaders(readers, std::make_shared<DialogListFactoryVRN>(handover));
        ProjectWriter::ScreenFile screen;
        screen.Settings().kind = 1;
        Records::ButtonRecord key;
        key.functionId = 1172;
        screen.Add(Records::Button({10, 10, 150, 150}, key, 0, {ProjectWriter::ItemPage{}}));
        const std::string path = (dir.Path() / "Screen_3.mgf").string();
        ProjectWriter::WriteFileBytes(path, screen.Build());
        ProjectStream stream;
        if (!stream.Open(path)) {
            return nullptr;
        }
        environment.keyHost = &host;
        ScreenObjectFactory factory(readers, environment);
        ScreenDeserializer reader(factory, ScreenReadContext{}, nullptr, 3, ScreenDeserializer::kAnyKind);
        if (!reader.Read(stream)) {
            return nullptr;
        }
        return std::unique_ptr<SubscribedControl>(dynamic_cast<SubscribedControl*>(reader.TakeContainer().release()));
    }

    TestSupport::TempDir dir;
    // What the read objects may still refer to while they live.
    ObjectReaderTable readers;
    ObjectReadEnvironment environment;
};

TEST_F(DialogListTest, TheDialogsListBoxShowsTheHandedOverSourceAndFillsTheHostsEntry)
{
    auto handover = std::make_shared<SelectionListHandover>();
    handover->Offer(std::make_unique<TextListSource>(std::vector<std::string>{"Apple", "Pear"}), 1, 0);
    DialogHost host;
    std::unique_ptr<SubscribedControl> container = ReadDialog(handover, host);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(host.area, nullptr);
    EXPECT_FALSE(handover->HasPending()) << "the list took the source";
    EXPECT_EQ(handover->List(), dynamic_cast<TextListControl*>(host.area->GetKitObject()));
    auto* list = KeyboardChildPart<KeyboardSelectionListAbs>(host.area);
    ASSERT_NE(list, nullptr) << "the keyboard finds its selection list";
    EXPECT_EQ(host.texts, std::vector<std::string>{"Apple"});
    handover->List()->Core().SelectNext();
    list->UpdateSelectedText();
    EXPECT_EQ(host.texts.back(), "Pear");
    container.reset();
    EXPECT_EQ(handover->List(), nullptr) << "the list forgot itself when it went";
}

// The lock and group lists show a mark beside each name: the dialog's entry takes the name
// alone, so that the user or group is found by it afterwards.
TEST_F(DialogListTest, AListWithAMarkColumnHandsOnlyTheNameToTheEntry)
{
    class Marked final : public ListItemSource {
    public:
        Marked() : ListItemSource(nullptr, 2, 2) {}
        std::string ItemText(int index, int column) const override
        {
            static const char* const names[] = {"Day", "Night"};
            if (index < 0 || index > 1) {
                return {};
            }
            return column == 0 ? (index == 1 ? "*" : "") : names[index];
        }
    };
    auto handover = std::make_shared<SelectionListHandover>();
    handover->Offer(std::make_unique<Marked>(), 4, 0);
    DialogHost host;
    std::unique_ptr<SubscribedControl> container = ReadDialog(handover, host);
    ASSERT_NE(container, nullptr);
    ASSERT_NE(handover->List(), nullptr);
    handover->List()->Core().SelectNext();
    handover->List()->UpdateSelectedText();
    EXPECT_EQ(host.texts, (std::vector<std::string>{"Day", "Night"}));
}

} // namespace
