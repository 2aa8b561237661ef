// What a keyboard's children show and keep: a layout kept aside comes back for the next opening,
// the mode indicator of the keyboard's screen shows the mode and hands its option word to the
// entry display, the selection list fills the entry when the keyboard opens, the entry display
// shows after every key what Enter then writes, and the recipe keys show the current recipe
// list's texts until the entry ends.

#include "KeyboardTestSupport.h"

#include "communication/CommunicationDirectory.h"
#include "controls/keyboards/TextKeyboardScreens.h"
#include "objects/pictures/PictureObject.h"
#include "objects/popups/KeyboardChildPartsAbs.h"
#include "objects/text/TextHolder.h"
#include "objects/text/TextInterface.h"
#include "project/ProjectRoot.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/RunnerTextsFake.h"
#include "tests/gui/GuiTestFactory.h"

#include <map>
#include <string>
#include <vector>

namespace {

using namespace KeyboardTest;

ObjectHeader ChildrenHeader()
{
    ObjectHeader header;
    header.right = 40;
    header.bottom = 20;
    return header;
}

// A key of the keyboard with one text item per page.
class ChildrenKey : public ImageObject {
public:
    // Builds the key with one text item for each page. With a page size of 1 the current page
    // selects exactly one item, so an indicator with two items can show two states. With no pages
    // the key stays empty and a test can add an item of its own.
    ChildrenKey(KeyboardScreenBase& keyboard, int pages) : ImageObject(&keyboard, &keyboard, ChildrenHeader())
    {
        Common().SetPageSize(1);
        for (int i = 0; i < pages; ++i) {
            auto text = std::make_unique<TextHolder>(&Common(), nullptr, TextStyle{}, true);
            // The pointer is taken before the item moves into the key. The key owns the item from
            // then on, and the list only refers to it.
            texts.push_back(text.get());
            Common().AddBoundItem(std::move(text));
        }
    }
    // What the key shows once the pending updates have run.
    std::string Text() const
    {
        // Updates to the key wait in the queue of GUI calls; read without running them, the item
        // would give its former text. The function reads the first item, so the key must have been
        // made with at least one page.
        GuiCallQueue::Instance().RunAll();
        return texts.front()->GetText();
    }

    std::vector<TextHolder*> texts;
};

// The reveal key: two pages, an option word, and what the keyboard hands it.
class ChildrenIndicator final : public ChildrenKey, public KeyboardModeIndicatorAbs {
public:
    ChildrenIndicator(KeyboardScreenBase& keyboard, std::uint32_t optionWord) : ChildrenKey(keyboard, 2), option(optionWord) {}
    std::uint32_t GetOptionWord() const override { return option; }
    void SetStateFlag(bool live) override { stateFlags.push_back(live); }
    void SetModeState(std::uint16_t mode) override { modeState = mode; }

    // Public and not const, so that a test can turn a revealing indicator (option 0) into one with
    // an option while the keyboard is open.
    std::uint32_t option;
    // Keeps each flag in the order received, so a test can tell a flag of false from one that was
    // not sent.
    std::vector<bool> stateFlags;
    std::uint16_t modeState = 0;
};

// The entry display's text item that takes the indicator's option word.
class ChildrenOptionItem final : public BoundItem, public KeyboardModeOptionTargetAbs {
public:
    explicit ChildrenOptionItem(ScreenObjectCommon* owner) : BoundItem(owner, true) {}
    bool Draw(ObjectCanvas&) override { return false; }
    void SetModeOption(std::uint32_t value) override { option = value; }
    // The starting value differs from the option words the tests expect, so a 0 found later proves
    // that the keyboard delivered it.
    std::uint32_t option = 0xDEAD;
};

// A selection list whose selected row is "Blue".
class ChildrenList final : public ChildrenKey, public KeyboardSelectionListAbs {
public:
    explicit ChildrenList(KeyboardScreenBase& keyboard) : ChildrenKey(keyboard, 1), m_keyboard(keyboard) {}
    void UpdateSelectedText() override
    {
        // The text is set only while the keyboard has an entry to fill. Setting it does not redraw
        // the display, hence the refresh that follows.
        if (m_keyboard.HasEditValue()) {
            m_keyboard.SetEditText("Blue");
            m_keyboard.RefreshDisplay();
        }
    }

private:
    KeyboardScreenBase& m_keyboard;
};

// A selection list that hands its row to the keyboard as the list controls do.
class ChildrenTextList final : public ChildrenKey, public KeyboardSelectionListAbs {
public:
    explicit ChildrenTextList(KeyboardScreenBase& keyboard) : ChildrenKey(keyboard, 1), m_keyboard(keyboard) {}
    void UpdateSelectedText() override
    {
        // The keyboard is reached through an interface that not every keyboard need have, so the
        // cast may give null. The text is handed over only if the keyboard also says that it takes
        // one.
        if (auto* target = dynamic_cast<KeyboardListTextTargetAbs*>(&m_keyboard); target && target->TakesListText()) {
            target->SetListText("Green");
        }
    }

private:
    KeyboardScreenBase& m_keyboard;
};

// Stands in for the current recipe list. The entry index (2, "Salt") and the index operand (1,
// "Sugar") differ on purpose, so a key that showed the wrong one of the two would be noticed.
class ChildrenRecipeList final : public CurrentRecipeListAbs {
public:
    std::int32_t GetEntryIndex() const override { return 2; }
    std::int32_t GetIndexOperand() const override { return 1; }
    std::string GetEntryName(std::int32_t index) const override
    {
        // A negative index or one past the last name gives an empty text; the sign is checked
        // before the conversion to size_t, which would turn -1 into a huge number.
        return index >= 0 && index < static_cast<std::int32_t>(names.size()) ? names[static_cast<std::size_t>(index)]
                                                                              : std::string();
    }
    std::string GetCurrentEntryName() const override { return "Current"; }
    std::string GetCurrentValueText() const override { return "42"; }

    std::vector<std::string> names{"Flour", "Sugar", "Salt"};
};

class ChildrenRecipes final : public RecipeManagerNull {
public:
    std::string GetCurrentEntryName(std::uint16_t recipe) const override
    {
        // Only recipe 7 has a name, so a key that shows "Bread" proves that the keyboard asked
        // with the active number.
        return recipe == 7 ? "Bread" : std::string();
    }
};

// Puts the recipe manager above into a project root, which asks its module factory for one.
class ChildrenFactory final : public GuiTest::ModuleFactory {
public:
    std::shared_ptr<RecipeManagerAbs> CreateRecipeManager(uint32_t) override
    {
        return std::make_shared<ChildrenRecipes>();
    }
};

class KeyboardChildrenTest : public KeyboardFixture {
protected:
    // A key made a child of the keyboard and registered with it under the function id (0: not).
    template <class Key = ChildrenKey, class... Args>
    Key& AddKey(std::uint16_t functionId, Args&&... args)
    {
        // The key is handed to the keyboard as its child and not deleted here. The returned
        // reference holds only as long as the keyboard keeps that child, in view or in its cache.
        auto* key = new Key(*keyboard, std::forward<Args>(args)...);
        keyboard->AddObject(key);
        // Indicators and lists pass 0 because the tests register them by other calls, as a
        // password button or as the list area.
        if (functionId != 0) {
            keyboard->RegisterFunctionButton(key->Common(), functionId);
        }
        return *key;
    }

    // A text tag that lives as long as the fixture (longer than the keyboard).
    StringTagValue& StringTag(std::uint16_t size)
    {
        ownedTags.push_back(std::make_unique<StringTagValue>(size, DataModel::StrEncoding::Utf8));
        // The cast relies on the line before, which has just put a StringTagValue at the end of
        // the list.
        return static_cast<StringTagValue&>(*ownedTags.back());
    }

    // Ends the current entry and starts one on the given value. Tests that add keys or change the
    // target after OpenOn use it so that the new entry takes these into account.
    void Reopen(DisplayableValue& value)
    {
        keyboard->EndEntry();
        keyboard->Open(&display, &value, nullptr, nullptr, nullptr);
        keyboard->ReloadFromTarget();
    }
};

TEST_F(KeyboardChildrenTest, AKeptLayoutComesBackWithItsBindingsForTheNextOpening)
{
    NumericValue<std::int16_t>& first = MakeTag<std::int16_t>(5, 0, 100);
    OpenOn(first);
    ChildrenKey& entry = AddKey(1185, 1);
    keyboard->Refresh();
    EXPECT_EQ(entry.Text(), "5");

    // Another layout is shown: the first one is kept aside, not deleted.
    keyboard->CacheChildren();
    // The cache files the children under the keyboard's current screen id, so each layout must be
    // set aside before SetId gives the keyboard another one.
    EXPECT_EQ(keyboard->GetNumberOfChildren(), 0u);
    EXPECT_TRUE(keyboard->HasCachedChildren(65002));
    keyboard->SetId(65201);
    ChildrenKey& other = AddKey(1185, 1);
    keyboard->Refresh();
    Type("7");
    EXPECT_EQ(other.Text(), "7");

    // Opened again for another value with the first layout.
    keyboard->CacheChildren();
    keyboard->SetId(65002);
    // Restoring moves the children out of the cache and back into the keyboard, so the id is no
    // longer found there afterwards.
    ASSERT_TRUE(keyboard->RestoreChildren(65002));
    EXPECT_FALSE(keyboard->HasCachedChildren(65002));
    ASSERT_EQ(keyboard->GetNumberOfChildren(), 1u);
    EXPECT_EQ(keyboard->GetChild(0), &entry) << "the same key, not one read again";
    NumericValue<std::int16_t>& second = MakeTag<std::int16_t>(9, 0, 100);
    // The assignment below destroys the value the keyboard was opened on, so the entry must end
    // before it.
    keyboard->EndEntry();
    target = std::make_unique<DisplayableValue>(&second, 0, nullptr, 0, 0);
    Reopen(*target);
    EXPECT_EQ(entry.Text(), "9");
    Type("3");
    EXPECT_EQ(entry.Text(), "3");
    keyboard->EndEntry();

    // Releasing also removes the children now in view, since they belong to the keyboard's own id
    // 65002. The layout kept under 65201 stays until all cached children are deleted.
    keyboard->ReleaseChildCache();
    EXPECT_EQ(keyboard->GetNumberOfChildren(), 0u);
    EXPECT_FALSE(keyboard->RestoreChildren(65002));
    EXPECT_TRUE(keyboard->HasCachedChildren(65201)) << "only the keyboard's own screen id is released";
    keyboard->DeleteCachedChildren();
    EXPECT_FALSE(keyboard->HasCachedChildren(65201));
}

TEST_F(KeyboardChildrenTest, TheModeIndicatorOfTheScreenShowsTheModeAndHandsOnItsOption)
{
    StringTagValue& password = StringTag(16);
    OpenOn(password);
    target->SetPasswordMode(true, false);
    // The function id is 0 because the next call registers the indicator, and the option word 0
    // makes it a revealing one.
    auto& indicator = AddKey<ChildrenIndicator>(0, 0u);
    keyboard->RegisterPasswordButton(indicator.Common(), 65002);
    // This display key has no text pages; its only item is the one that records the option word.
    ChildrenKey& entry = AddKey(1185, 0);
    auto option = std::make_unique<ChildrenOptionItem>(&entry.Common());
    ChildrenOptionItem& item = *option;
    entry.Common().AddBoundItem(std::move(option));
    // The password mode and the keys were set after the first opening, so the keyboard is opened
    // again to work with them.
    Reopen(*target);

    // The call reaches three places: the indicator turns to page 1, it is told mode 7, and the
    // entry display receives its option word 0 in place of the starting value. Option 0 together
    // with a shown mode means that the password is revealed.
    keyboard->SetMode(1, 7, true, false, 1);
    EXPECT_EQ(indicator.Common().CurrentPage(), 1u);
    EXPECT_EQ(indicator.modeState, 7);
    EXPECT_EQ(item.option, 0u) << "the option word of a revealing indicator";
    EXPECT_TRUE(keyboard->IsRevealActive());
    Type("a");
    EXPECT_EQ(indicator.Common().CurrentPage(), 0u) << "a new entry resets the indicator";
    ASSERT_FALSE(indicator.stateFlags.empty());
    // The last flag counts, not the number of flags: after a new entry the indicator must have
    // been told that it is no longer live.
    EXPECT_FALSE(indicator.stateFlags.back());

    // With a non-zero option the same mode change reveals nothing, and the entry display gets the
    // 3. Clearing the entry therefore leaves the indicator on page 1, whereas typing above put the
    // revealing one back to page 0.
    indicator.option = 3;
    keyboard->SetMode(1, 2, true, false, 1);
    EXPECT_EQ(item.option, 3u);
    EXPECT_FALSE(keyboard->IsRevealActive());
    keyboard->Clear();
    EXPECT_EQ(indicator.Common().CurrentPage(), 1u) << "an indicator with an option is not reset by the entry";
    // The indicator still has option 3 here, so the 0 in the display comes from the mode being
    // switched off. The mode state stays at 2, which the last check of this test relies on.
    keyboard->SetMode(0, 2, false, false, 0);
    EXPECT_EQ(item.option, 0u) << "without reveal the entry gets no option";

    // The indicator of another layout is taken when that layout is shown.
    keyboard->CacheChildren();
    keyboard->SetId(65201);
    auto& second = AddKey<ChildrenIndicator>(0, 5u);
    keyboard->RegisterPasswordButton(second.Common(), 65201);
    // Mode 4 must reach only the indicator registered for 65201. The first one is in the cache and
    // keeps the 2 of its last call.
    keyboard->SetMode(1, 4, true, false, 1);
    EXPECT_EQ(second.Common().CurrentPage(), 1u);
    EXPECT_EQ(second.modeState, 4);
    EXPECT_EQ(indicator.modeState, 2) << "the kept layout's indicator is left alone";
}

TEST_F(KeyboardChildrenTest, MaskingTogglesOnlyWithAnIndicatorAndComesBackWhenCovered)
{
    StringTagValue& password = StringTag(16);
    OpenOn(password);
    target->SetPasswordMode(true, false);
    Reopen(*target);
    Type("pw");
    // Reads the entry as the display would show it: "pw" gives one star per character while it is
    // masked and the plain text otherwise.
    const auto shown = [this] { return keyboard->GetShownText(true, keyboard->GetDisplayText()); };
    keyboard->ToggleMasked();
    EXPECT_EQ(shown(), "**") << "no indicator: the entry stays masked";

    auto& indicator = AddKey<ChildrenIndicator>(0, 0u);
    keyboard->RegisterPasswordButton(indicator.Common(), 65002);
    keyboard->ToggleMasked();
    EXPECT_EQ(shown(), "pw");
    keyboard->NotifyCovered();
    EXPECT_EQ(shown(), "**") << "a pop-up over the keyboard masks it again";
}

TEST_F(KeyboardChildrenTest, TheSelectionListFillsTheEntryWhenEitherFamilyOpens)
{
    StringTagValue& text = StringTag(16);
    text.SetFromString("Red");
    OpenOn(text);
    keyboard->SetListArea(AddKey<ChildrenList>(0).Common());
    // OpenOn has already opened the keyboard, before the list was there. The entry is ended and
    // opened again so that the list is asked on opening.
    keyboard->EndEntry();
    keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Shown(), "Blue") << "typed keyboard";

    KeyboardScreenFactory::Screen screen;
    screen.parent = &display;
    screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
    screen.screenId = 65200;
    // The assignment replaces the typed keyboard together with its list key; the target is kept,
    // so both families are tested on the same value.
    keyboard = CreateTextKeyboard(screen, 65200, target.get());
    auto& list = AddKey<ChildrenList>(0);
    keyboard->SetListArea(list.Common());
    keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Shown(), "Blue") << "text keyboard";

    keyboard = CreateTextKeyboard(screen, 65200, target.get());
    keyboard->SetListArea(AddKey<ChildrenTextList>(0).Common());
    keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    EXPECT_EQ(Shown(), "Green") << "through the keyboard's list text target";
}

TEST_F(KeyboardChildrenTest, TheEntryDisplayOfAnAlphaKeyboardShowsItsCursor)
{
    StringTagValue& text = StringTag(16);
    target = std::make_unique<DisplayableValue>(&text, 6, nullptr, 0, 0);
    KeyboardScreenFactory::Screen screen;
    screen.parent = &display;
    screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
    screen.screenId = 65200;
    keyboard = CreateTextKeyboard(screen, 65200, target.get());
    ChildrenKey& entry = AddKey(1185, 1);
    keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    keyboard->Activate();
    // The cursor functions belong to the text keyboards. A cast to a reference throws if the
    // factory made some other kind, which fails the test at once.
    auto& alpha = dynamic_cast<TextKeyboardScreenBase&>(*keyboard);
    const auto cursor = [&entry] {
        // The cursor position is also brought up to date through the queue, so it is run before
        // reading.
        GuiCallQueue::Instance().RunAll();
        return entry.texts.front()->TextPart()->GetCursorPosition();
    };

    // The accented letter takes two bytes in UTF-8, so the text has 5 characters in 6 bytes, and a
    // cursor counted in bytes would stand at 6.
    for (char32_t ch : std::u32string(U"h\u00e9llo")) {
        keyboard->EnterCharacter(ch);
    }
    EXPECT_EQ(entry.Text(), "h\u00e9llo");
    EXPECT_EQ(cursor(), 5) << "counted in characters, not bytes";
    // Each 1225 moves the cursor one character back, from 5 to 3. The x then goes in behind the
    // third character and the cursor follows to 4.
    alpha.MoveCursor(1225);
    alpha.MoveCursor(1225);
    EXPECT_EQ(cursor(), 3);
    keyboard->EnterCharacter(U'x');
    EXPECT_EQ(entry.Text(), "h\u00e9lxlo");
    EXPECT_EQ(cursor(), 4);
    // The three deletions take x, l and the accented letter before the cursor, which leaves "hlo"
    // with the cursor behind the h.
    keyboard->Backspace();
    keyboard->Backspace();
    keyboard->Backspace();
    EXPECT_EQ(entry.Text(), "hlo") << "the two-byte character goes whole";
    EXPECT_EQ(cursor(), 1);
}

// After every key the entry display shows what Enter then writes: an emptied text shows nothing,
// an emptied number 0. Both families: the typed keyboards, and the text keyboards a project may
// choose instead. Keys as in Type ("\b" Backspace); the text tag holds "old", the number 7.
struct ShownEntryCase {
    const char* what;
    bool textFamily;
    std::uint16_t code;
    bool textTag;
    const char* keys;
    std::vector<std::string> shown; // after each key
};

// Its tests end with Enter, and this fixture does not descend from the one that installs the write
// helper, so it does so itself and takes it out again.
class KeyboardShownEntryTest : public KeyboardChildrenTest {
protected:
    KeyboardShownEntryTest()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~KeyboardShownEntryTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }
};

TEST_F(KeyboardShownEntryTest, AfterEveryKeyTheEntryShowsWhatEnterWrites)
{
    // The first typed key replaces the old value: "a" gives "a", not "olda". Backspace as the
    // first key edits the old value instead, from "old" to "ol". A further Backspace on an empty
    // text changes nothing, which is why two empty texts end those rows.
    const ShownEntryCase cases[] = {
        {"typed text, typed and deleted", false, 65200, true, "ab\b\b", {"a", "ab", "a", ""}},
        {"typed text, the old value deleted", false, 65200, true, "\b\b\b\b", {"ol", "o", "", ""}},
        {"typed number", false, 65002, false, "12\b\b", {"1", "12", "1", "0"}},
        {"typed number as typed", false, 65009, false, "12\b\b", {"1", "12", "1", "0"}},
        {"alpha text", true, 65200, true, "ab\b\b", {"a", "ab", "a", ""}},
        {"alpha text, the old value deleted", true, 65200, true, "\b\b\b\b", {"ol", "o", "", ""}},
        {"numeric text", true, 65002, false, "12\b\b", {"1", "12", "1", "0"}},
        {"buffered numeric text", true, 65009, false, "12\b\b", {"1", "12", "1", "0"}},
    };
    for (const ShownEntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The keyboard of the previous row still refers to that row's target, so it goes before
        // the target is replaced.
        keyboard.reset();
        TagValue* tag = nullptr;
        if (c.textTag) {
            tag = &StringTag(16);
            tag->SetFromString("old");
        } else {
            tag = &MakeTag<std::uint16_t>(7, 0, 1000);
        }
        target = std::make_unique<DisplayableValue>(tag, 0, nullptr, 0, 0);
        KeyboardScreenFactory::Screen screen;
        screen.parent = &display;
        screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
        screen.screenId = c.code;
        screen.kind = 6;
        keyboard = c.textFamily ? CreateTextKeyboard(screen, c.code, target.get())
                                : KeyboardScreenFactory::CreateForValue(screen, target.get());
        ChildrenKey& entry = AddKey(1185, 1);
        keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
        keyboard->Activate();
        keyboard->ReloadFromTarget();
        ASSERT_EQ(entry.Text(), c.textTag ? "old" : "7");
        const std::string keys = c.keys;
        // Each key needs its own expected text; without this check a short list would be read past
        // its end in the loop.
        ASSERT_EQ(keys.size(), c.shown.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // The keys are sent one at a time so that the display can be checked between them.
            Type(keys.substr(i, 1));
            EXPECT_EQ(entry.Text(), c.shown[i]) << "after key " << i + 1;
        }
        ASSERT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Written);
        // An emptied number must be written as 0 and an emptied text as an empty one, not as the
        // "old" or 7 the tag started with.
        EXPECT_EQ(tag->ToString(), c.shown.back()) << "Enter writes what the entry showed";
    }
}

// A number opened with its unit behind it on the keyboard that takes the text as typed: a deletion
// takes the number's last digit, not the unit's last letter.
TEST_F(KeyboardShownEntryTest, ADeletionTakesTheLastDigitOfANumberShownWithItsUnit)
{
    TestSupport::RunnerTextsFake texts;
    texts.texts[77] = "%";
    formats = DecimalsTable(0);
    // The unit is named by the id of a text, which the fake above resolves to the percent sign.
    formats->formats.front()->unitTextId = 77;
    NumericValue<std::uint16_t>& tag = MakeTag<std::uint16_t>(12, 0, 1000);
    target = std::make_unique<DisplayableValue>(&tag, 0, formats.get(), 0, 4);
    KeyboardScreenFactory::Screen screen;
    screen.parent = &display;
    screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
    screen.screenId = 65009;
    screen.kind = 6;
    keyboard = KeyboardScreenFactory::CreateForValue(screen, target.get());
    ChildrenKey& entry = AddKey(1185, 1);
    keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    keyboard->Activate();
    keyboard->ReloadFromTarget();
    ASSERT_EQ(entry.Text(), "12 %");
    // One Backspace must remove the unit and the digit 2 together: "12 %" becomes "1". Taking only
    // the last character would leave the 12 standing.
    Type("\b");
    EXPECT_EQ(entry.Text(), "1");
    Type("\b");
    EXPECT_EQ(entry.Text(), "0");
    ASSERT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Written);
    EXPECT_EQ(tag.GetValue(), 0);
}

class KeyboardRecipeTest : public KeyboardChildrenTest {
protected:
    KeyboardRecipeTest() : root(false, false, false, false, std::make_shared<ChildrenFactory>(), nullptr, nullptr, nullptr, &word)
    {
    }
    // The keyboard ends its entry while the project root still exists.
    ~KeyboardRecipeTest() override { keyboard.reset(); }

    // A keyboard of the project with a key for each recipe text.
    void OpenWithRecipeKeys()
    {
        NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(1, 0, 10);
        target = std::make_unique<DisplayableValue>(&tag, 0, nullptr, 0, 0);
        KeyboardScreenFactory::Screen screen;
        screen.parent = &display;
        screen.projectRoot = &root;
        screen.rect = CGUIRect(0, 0, 200 * kPx, 150 * kPx);
        screen.screenId = 65002;
        keyboard = KeyboardScreenFactory::CreateForValue(screen, target.get());
        // The keys are registered before the keyboard opens, and the tests read their texts
        // without a further refresh.
        for (std::uint16_t id : {std::uint16_t{2064}, std::uint16_t{2065}, std::uint16_t{2066}, std::uint16_t{2082}}) {
            keys[id] = &AddKey(id, 1);
        }
        keyboard->Open(&display, target.get(), nullptr, nullptr, nullptr);
    }

    // Must stay declared before the root: members are initialised in this order, and the root
    // receives the address of this word.
    std::uint32_t word = 0;
    ProjectRoot root;
    std::map<std::uint16_t, ChildrenKey*> keys;
};

TEST_F(KeyboardRecipeTest, RecipeKeysShowTheCurrentListAndTheEntryEndClearsTheSelection)
{
    ChildrenRecipeList list;
    root.SetActiveRecipeList(&list);
    // The active number is 3, for which the recipe manager has no name, so the text "Current" can
    // only come from the list.
    root.SetActiveRecipeNumber(3);
    OpenWithRecipeKeys();
    EXPECT_EQ(keys[2064]->Text(), "Salt") << "the list's own entry index";
    EXPECT_EQ(keys[2065]->Text(), "Sugar") << "the list's index operand";
    EXPECT_EQ(keys[2066]->Text(), "Current");
    EXPECT_EQ(keys[2082]->Text(), "42");
    // Ending the entry makes the root forget the list, which is local to this test and would
    // otherwise leave a dangling pointer behind.
    keyboard->EndEntry();
    EXPECT_EQ(root.GetActiveRecipeList(), nullptr);
    EXPECT_EQ(root.GetActiveRecipeNumber(), 0xFFFF);
}

TEST_F(KeyboardRecipeTest, WithoutAListOnlyTheCurrentEntryOfTheRecipeNumberShows)
{
    // With no list set, the name is looked up through the recipe manager, which knows number 7.
    // The keys for the index and the value have no such source and stay empty.
    root.SetActiveRecipeNumber(7);
    OpenWithRecipeKeys();
    EXPECT_EQ(keys[2066]->Text(), "Bread") << "the recipe of the current number";
    EXPECT_EQ(keys[2064]->Text(), "");
    EXPECT_EQ(keys[2082]->Text(), "");
    keyboard->EndEntry();
    EXPECT_EQ(root.GetActiveRecipeNumber(), 0xFFFF) << "the recipe text marked the selection";
}

} // namespace
