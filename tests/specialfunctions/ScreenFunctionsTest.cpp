// The page functions of a sub-screen container, the language change and the window frame.

#include "RegistryFixture.h"

#include "gui/GuiRequestHandlers.h"
#include "specialfunctions/ScreenFunctions.h"
#include "gui/GuiRequestQueue.h"
#include "shell/Configuration.h"
#include "tags/NumericValue.h"
#include "tags/StringTagValue.h"

namespace {

using SfTest::Journal;

// Drives sub-screen paging, the language change, the window frame and image loading through the
// registry, and checks what reaches the fixture's journal, its message list and the members below.
// The constructor connects the request queue, the configuration and the frame value to the
// fixture's pointers before it calls Build(). Paging and image loading show up as journal entries
// at once, while a language change only appears once the queue has been run. The application state
// store accepts each write without keeping it, so stored settings are read back from the
// Configuration itself.
class MemoryState : public AppStateStore {
protected:
    bool Write() override { return true; }
};

class ScreenFunctionsTest : public SfTest::RegistryFixture {
protected:
    ScreenFunctionsTest()
    {
        // The queue member starts with no handlers and gets its one handler here, because the
        // lambda writes to a member of this fixture. It captures this, so the queue may run
        // requests only while the fixture lives.
        GuiRequestQueue::Handlers handlers;
        handlers[GuiRequest::ChangeLanguage] = [this](void* object, int32_t) {
            languages.push_back(GuiRequest::CheckedLanguageNumber(object));
        };
        queue.SetHandlers(std::move(handlers));
        requests = &queue;
        configuration = &config;
        windowFrame = frame.get();
        screens.pagedContainer = 570;
        Build();
    }
    // The defaults, parameter -1 with ModeOperator, describe a press by the operator. A script's
    // call has to pass both its parameter and ModeScript.
    int RunWith(std::uint16_t id, std::uint32_t first, std::uint32_t second, std::int16_t parameter = -1,
                int mode = SF::ModeOperator)
    {
        return registry->Execute(id, SF::Argument::FromValue(0, first), SF::Argument::FromValue(0, second), nullptr,
                                 mode, parameter);
    }

    GuiRequestQueue queue{GuiRequestQueue::Handlers{}};
    std::vector<uint8_t> languages;
    Configuration config{ConfigurationSource{}, std::make_unique<MemoryState>()};
    std::unique_ptr<NumericValue<bool>> frame = MakeNumericValueBool(true);
};

TEST_F(ScreenFunctionsTest, PageFunctionsPageTheContainerNamedByTheirFirstArgument)
{
    struct Case {
        std::uint16_t id;
        std::uint32_t container;
        std::uint32_t page;
        const char* call;
    };
    // Container 570 is the one set as pagedContainer, 99 is unknown. In the third row 0x10003
    // keeps only its low 16 bits, so page 3 is asked for and not 65539.
    const Case cases[] = {
        {0x1200, 570, 0, "PageSubScreen(570,0x1200,0)"},
        {0x1201, 570, 0, "PageSubScreen(570,0x1201,0)"},
        {0x1202, 570, 0x10003, "PageSubScreen(570,0x1202,3)"}, // the page is argument 2's 16 bits
        {0x1203, 570, 0, "PageSubScreen(570,0x1203,0)"},
        {0x1204, 570, 0, "PageSubScreen(570,0x1204,0)"},
        {0x1202, 99, 1, "PageSubScreen(99,0x1202,1)"}, // no such container: nothing, no message
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Each row expects exactly one entry, so what the row before left must go first.
        journal.clear();
        RunWith(c.id, c.container, c.page);
        EXPECT_EQ(journal, Journal{c.call});
    }
    // Checked after the whole loop, so it covers the row with the unknown container too.
    EXPECT_TRUE(messages.Messages().empty());
    // The function's own answer: 0 without the container.
    SF::Completion none;
    const SF::Argument first = SF::Argument::FromValue(0, 99);
    const SF::Argument second;
    EXPECT_EQ(SF::SubScreenPage(&screens)(SF::Call{0x1200, first, second, nullptr, -1, SF::ModeOperator, &none}), 0);
}

TEST_F(ScreenFunctionsTest, ChangeLanguageAsksTheGuiThreadForTheLowByteOfItsArgument)
{
    // 0x0103 is 259; its low byte is 3, the number the handler receives. The answer 1 comes before
    // the handler has run.
    EXPECT_EQ(RunWith(0x0264, 0x0103, 0), 1);
    EXPECT_TRUE(languages.empty()) << "runs in the request queue's next pass";
    queue.RunPending(true);
    EXPECT_EQ(languages, std::vector<uint8_t>{3});
}

TEST_F(ScreenFunctionsTest, WindowFrameFollowsTheSwitchRuleAndIsKeptForTheNextStart)
{
    // The frame value starts as true, so the toggle must give false, and the configuration must
    // follow the value in both directions.
    EXPECT_EQ(RunWith(0x00A4, 0, 0), 1); // a button toggles: shown -> hidden
    EXPECT_FALSE(frame->AsBool());
    EXPECT_EQ(config.GetWindowFrameVisible(), 0);
    EXPECT_EQ(RunWith(0x00A4, 0, 0, 1, SF::ModeScript), 1); // a script shows it
    EXPECT_TRUE(frame->AsBool());
    EXPECT_EQ(config.GetWindowFrameVisible(), 1);
}

TEST_F(ScreenFunctionsTest, LoadImageShowsTheNamedPictureOrTellsThatTheControlIsMissing)
{
    screens.imageControl = 12;
    auto name = CreateLocalStringValue(64, DataModel::StrEncoding::Utf8);
    name->SetFromString("<CUSTOM>pump.png");
    TagRegistry::Instance().AppendBucket(900, 1);
    // The registry only borrows the string, so name keeps the ownership and has to outlive the
    // 0x1501 call that reads it.
    TagRegistry::Instance().SetValue(900, TagRegistry::ValueWord::Borrowed(name.get()));

    // 0x1500 takes the file name as text, 0x1501 takes the id of a tag that holds it. Both end in
    // the same call, and the <CUSTOM> prefix is handed on unchanged.
    registry->Execute(0x1500, SF::Argument::FromValue(0, 12), SF::Argument::FromText(0, "plan.bmp"), nullptr,
                      SF::ModeOperator, -1);
    registry->Execute(0x1501, SF::Argument::FromValue(0, 12), SF::Argument::FromValue(0, 900), nullptr,
                      SF::ModeOperator, -1);
    EXPECT_EQ(journal, (Journal{"LoadImageFile(12,plan.bmp)", "LoadImageFile(12,<CUSTOM>pump.png)"}));
    EXPECT_TRUE(messages.Messages().empty());

    // Only control 12 exists, so 13 leads to a message that must contain the number asked for.
    registry->Execute(0x1500, SF::Argument::FromValue(0, 13), SF::Argument::FromText(0, "plan.bmp"), nullptr,
                      SF::ModeOperator, -1);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find("Image Control not found!"), std::string::npos);
    EXPECT_NE(messages.Messages()[0].text.find("13"), std::string::npos);
}

} // namespace
