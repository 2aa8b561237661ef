// Enter on a typed keyboard: the limits clamp and keep the keyboard open, an entry the tag or
// the time format refuses is reported and not written, and an accepted entry reaches the PLC as
// one synchronous write per communication between the tag's hold and release.

#include "KeyboardTestSupport.h"

#include "communication/CommunicationDirectory.h"
#include "platform/lq/Manager.h"
#include "tags/StringTagValue.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/platform/lq/LqTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace KeyboardTest;

// Fixture for tests in which Enter may write. The write helper sits in a process-wide directory,
// so the constructor installs it and the destructor takes it out again; otherwise it would stay
// behind for the tests that follow. The recorder collects the messages posted during one test.
class KeyboardAcceptTest : public KeyboardFixture {
protected:
    KeyboardAcceptTest()
    {
        CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(std::make_shared<Tag::AssignAndSyncWriteVRN>());
    }
    ~KeyboardAcceptTest() override { CommunicationDirectory::Instance().SetAssignAndSyncWriteHelper(nullptr); }

    TestSupport::MessageRecorder messages;
};

// One row of the limit table. The limits are doubles so that a single table serves all tag types;
// the test casts them to the tag's own type before it makes the tag.
struct LimitCase {
    const char* name;
    int type;
    double minimum;
    double maximum;
    std::uint8_t decimals;
    const char* keys;
    AcceptOutcome first;
    const char* shownAfterFirst;
    double written; // the tag after Enter (a second Enter when the first clamped)
};

class KeyboardLimitTest : public KeyboardAcceptTest {
public:
    template <class T>
    TagValue& Tag(T minimum, T maximum)
    {
        // The tag starts at zero whatever its limits are, even for the rows with a minimum of 10.
        // The test needs this: a value that is still 0 after a clamped Enter proves that nothing
        // was written.
        return MakeTag<T>(T{}, minimum, maximum);
    }
};

TEST_F(KeyboardLimitTest, EnterAtAboveAndBelowTheLimits)
{
    // The digits are typed without a point, so with one decimal "105" is read as 10.5, exactly the
    // maximum, and "106" as 10.6, which is clamped. In "70S" the S turns the sign, which makes -70
    // and clamps to -50.
    const LimitCase cases[] = {
        {"above the maximum: clamped, stays open", TagTypeUInt8, 0, 100, 0, "150", AcceptOutcome::Clamped, "100", 100},
        {"at the maximum: written at once", TagTypeUInt8, 0, 100, 0, "100", AcceptOutcome::Written, "100", 100},
        {"below the minimum", TagTypeUInt8, 10, 100, 0, "5", AcceptOutcome::Clamped, "10", 10},
        {"at the minimum", TagTypeUInt8, 10, 100, 0, "10", AcceptOutcome::Written, "10", 10},
        {"below a negative minimum", TagTypeInt16, -50, 50, 0, "70S", AcceptOutcome::Clamped, "-50", -50},
        {"double at its maximum", TagTypeDouble, 0, 10.5, 1, "105", AcceptOutcome::Written, "10.5", 10.5},
        {"double above its maximum", TagTypeDouble, 0, 10.5, 1, "106", AcceptOutcome::Clamped, "10.5", 10.5},
        {"bool: 5 is shown as 1", TagTypeBool, 0, 1, 0, "5", AcceptOutcome::Clamped, "1", 1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder keeps the messages of all rows, so each row counts only what was added
        // after this point.
        const std::size_t reportedBefore = messages.Texts().size();
        TagValue* tag = nullptr;
        switch (c.type) {
        case TagTypeUInt8: tag = &Tag<std::uint8_t>(static_cast<std::uint8_t>(c.minimum), static_cast<std::uint8_t>(c.maximum)); break;
        case TagTypeInt16: tag = &Tag<std::int16_t>(static_cast<std::int16_t>(c.minimum), static_cast<std::int16_t>(c.maximum)); break;
        case TagTypeDouble: tag = &Tag<double>(c.minimum, c.maximum); break;
        default:
            // The bool row builds its value directly and sets no limits on it. The fixture's list
            // owns the value, as the raw pointer taken from it does not.
            ownedTags.push_back(std::make_unique<NumericValue<bool>>(false));
            tag = ownedTags.back().get();
            break;
        }
        TypedKeyboardScreen& typed = OpenOn(*tag, 0, c.decimals);
        Type(c.keys);
        EXPECT_EQ(typed.AcceptEntry(true), c.first);
        EXPECT_EQ(Shown(), c.shownAfterFirst);
        // A clamped Enter only replaces the entry by the limit. The tag is untouched, the pending
        // sign follows the limit (true for -50, false for 100), and the second Enter finds a value
        // within the limits and writes it.
        if (c.first == AcceptOutcome::Clamped) {
            EXPECT_DOUBLE_EQ(tag->AsDouble(), 0.0) << "nothing written while clamped";
            EXPECT_EQ(typed.IsNegativePending(), c.written < 0);
            EXPECT_TRUE(typed.Accept(true)) << "the second Enter accepts the clamped value";
        }
        EXPECT_DOUBLE_EQ(tag->AsDouble(), c.written);
        // The limit shown in place of the entry is never a silent change.
        const std::vector<std::string> texts = messages.Texts();
        const bool clamped = c.first == AcceptOutcome::Clamped;
        // The count is taken after the second Enter, so it also shows that accepting the clamped
        // value adds no further message.
        ASSERT_EQ(texts.size() - reportedBefore, clamped ? 1u : 0u);
        if (clamped) {
            EXPECT_EQ(texts.back(), "The value entered is outside its limits: the nearest limit is shown");
        }
    }
}

TEST_F(KeyboardAcceptTest, ACharacterTheValueCannotTakeIsRefusedAndReported)
{
    struct Case {
        const char* name;
        bool floating;
        std::uint8_t decimals;
        std::uint8_t kind;
        const char* keys;
        const char* shown;
        std::size_t reports;
    };
    // A refused key is dropped and the keys after it still count. With "1e30" the e is lost and 1,
    // 3, 0 remain: "130" without decimals, "13.0" when one decimal is shown. A superfluous 0
    // behind the last place would not change the value and gives no message, while the 5 of "7.25"
    // would and does.
    const Case cases[] = {
        {"a letter in a decimal entry", false, 0, 0, "1e30", "130", 1},
        {"a letter in a fixed-point entry", true, 1, 0, "1e30", "13.0", 1},
        {"8 in an octal entry", false, 0, 2, "78", "7", 1},
        {"a decimal beyond the last place", true, 1, 0, "7.25", "7.2", 1},
        {"a 0 beyond the last place changes nothing", true, 1, 0, "12.50", "12.5", 0},
        {"a second typed point", true, 2, 0, "1..5", "1.50", 1},
        {"a digit past the value type's range is kept: Enter clamps it", false, 0, 0, "99999999999", "99999999999", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast gives both branches of the conditional the common type TagValue&; the two tag
        // classes are otherwise unrelated types to the operator.
        TagValue& tag = c.floating ? static_cast<TagValue&>(MakeTag<double>(0.0, -1e6, 1e6))
                                   : MakeTag<std::int32_t>(0, -1000000, 1000000);
        const std::size_t before = messages.Texts().size();
        OpenOn(tag, c.kind, c.decimals, 65001);
        Type(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        const std::vector<std::string> texts = messages.Texts();
        ASSERT_EQ(texts.size() - before, c.reports);
        if (c.reports > 0) {
            EXPECT_EQ(texts.back(), "The value entered was not accepted");
        }
    }
}

TEST_F(KeyboardAcceptTest, AfterARefusedKeyEnterWritesNothingUntilBackspaceOrClearChangedTheEntry)
{
    struct Case {
        const char* name;
        const char* keys;
        const char* change; // the keys after the first Enter
        const char* shown;
        double written;
    };
    // In the first row "1e30" leaves 13.0, and Backspace makes it 1.3, which Enter may write. In
    // the last row the 5 is appended to give 130.5, but appending does not lift the refusal, so
    // the tag stays at 0.
    const Case cases[] = {
        {"a letter, then Backspace", "1e30", "\b", "1.3", 1.3},
        {"a decimal beyond the last place, then Clear", "7.25", "C7.2", "7.2", 7.2},
        {"a digit typed after the refused one is no change", "1e30", "5", "130.5", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagValue& tag = MakeTag<double>(0.0, -1e6, 1e6);
        OpenOn(tag, 0, 1, 65001);
        Type(c.keys);
        // Counted after the typing, so the message for the refused key itself is left out and the
        // one found below comes from Enter.
        const std::size_t before = messages.Texts().size();
        EXPECT_FALSE(keyboard->Accept(true));
        EXPECT_TRUE(keyboard->IsEntryRefused());
        ASSERT_EQ(messages.Texts().size() - before, 1u) << "Enter repeats the message";
        EXPECT_EQ(messages.Texts().back(), "The value entered was not accepted");
        EXPECT_DOUBLE_EQ(tag.AsDouble(), 0.0) << "nothing written";
        Type(c.change);
        EXPECT_EQ(Shown(), c.shown);
        // A written value of 0.0 marks the rows in which the second Enter must fail too. This
        // works only as long as no row expects a real 0 to be written.
        EXPECT_EQ(keyboard->Accept(true), c.written != 0.0);
        EXPECT_DOUBLE_EQ(tag.AsDouble(), c.written);
    }
}

TEST_F(KeyboardAcceptTest, ADigitTheValuesTypeCannotHoldAsShownIsRefused)
{
    struct Case {
        const char* name;
        int type;
        std::uint8_t decimals;
        std::uint16_t screenId; // 65009 types the point literally, 65001 shifts digits in
        const char* keys;
        const char* shown;
        std::size_t refused;
    };
    // A float has 24 significant bits. 9999999 fits, but an eighth 9 would give 99999999, which
    // rounds to 100000000, so 4 of the 11 keys are refused. Near 1234567.5 neighbouring floats lie
    // 0.125 apart, so that number is exact; near 9999999.9 they lie 1 apart. Integers behave
    // differently: digits beyond the type's range are kept for the clamp, and only those past the
    // eighteenth are refused.
    const Case cases[] = {
        {"float32: the eighth digit", TagTypeFloat, 1, 65009, "99999999999", "9999999", 4},
        {"float32: 9999999.9 would be stored as 10000000.0", TagTypeFloat, 1, 65001, "99999999999", "999999.9", 4},
        {"float32: 1234567.5 is held exactly", TagTypeFloat, 1, 65009, "1234567.5", "1234567.5", 0},
        {"float64: the sixteenth digit", TagTypeDouble, 0, 65009, "99999999999999999", "999999999999999", 2},
        {"int16: past 32767 is kept for Enter to clamp", TagTypeInt16, 0, 65001, "99999", "99999", 0},
        {"int16: -32768 is held", TagTypeInt16, 0, 65001, "S32768", "-32768", 0},
        {"uint8: past 255 is kept for Enter to clamp", TagTypeUInt8, 0, 65002, "2560", "2560", 0},
        {"int16: past the 64-bit working value", TagTypeInt16, 0, 65001, "99999999999999999999",
         "999999999999999999", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagValue* tag = nullptr;
        switch (c.type) {
        case TagTypeFloat: tag = &MakeTag<float>(0.0F, -1e30F, 1e30F); break;
        case TagTypeDouble: tag = &MakeTag<double>(0.0, -1e300, 1e300); break;
        case TagTypeInt16: tag = &MakeTag<std::int16_t>(0, -32768, 32767); break;
        default: tag = &MakeTag<std::uint8_t>(0, 0, 255); break;
        }
        const std::size_t before = messages.Texts().size();
        OpenOn(*tag, 0, c.decimals, c.screenId);
        Type(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        const std::vector<std::string> texts = messages.Texts();
        // Each refused key posts its own message, so the number of messages equals the number of
        // dropped keys.
        ASSERT_EQ(texts.size() - before, c.refused);
        if (c.refused > 0) {
            EXPECT_EQ(texts.back(), "The value entered was not accepted");
        }
    }
}

TEST_F(KeyboardAcceptTest, WithoutCommitOrTargetNothingIsWritten)
{
    NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(3, 0, 100);
    OpenOn(tag);
    Type("42");
    // Without the commit flag the typed 42 is neither checked aloud nor written: the tag keeps its
    // 3.
    EXPECT_EQ(keyboard->AcceptEntry(false), AcceptOutcome::NothingToDo);
    EXPECT_EQ(tag.GetValue(), 3);
}

TEST_F(KeyboardAcceptTest, DirectTextEntryIsWrittenInUnitsOfTheLastDecimal)
{
    // A keyboard of code 65009 types the decimal point literally.
    NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(0, 0, 1000);
    OpenOn(tag, 0, 2, 100, 22);
    // With two decimals the integer tag counts hundredths, so "1.2" is completed to 1.20 and
    // stored as 120. Below, "12" means 12.00, or 1200, which exceeds the limit of 1000; that Enter
    // only clamps, so the tag still holds 120.
    Type("1.2");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Written);
    EXPECT_EQ(tag.GetValue(), 120);
    OpenOn(tag, 0, 2, 100, 22);
    Type("12");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Clamped) << "1200 hundredths lie above 1000";
    EXPECT_EQ(tag.GetValue(), 120);
}

TEST_F(KeyboardAcceptTest, APointThePresentationHasNoPlaceForIsRefusedAndReported)
{
    struct Case {
        const char* name;
        int type;
        std::uint8_t decimals;
        const char* keys;
        const char* shown;
        double written;
        bool reported;
        // Rows that leave out the last field run on 65002; the rows for literal entry name 65009.
        std::uint16_t screenId = 65002;
    };
    // In the last row the integer tag has two decimals, so the literal "1.25" is stored as 125.
    // The floating tag stores its 12.5 unscaled.
    const Case cases[] = {
        {"floating value shown without decimals", TagTypeDouble, 0, "12.", "12", 12, true},
        {"integer shown without decimals", TagTypeInt16, 0, "12.", "12", 12, true},
        {"literal entry of an integer without decimals", TagTypeInt16, 0, "12.", "12", 12, true, 65009},
        {"floating value with one decimal takes 12.5", TagTypeDouble, 1, "12.5", "12.5", 12.5, false},
        {"literal entry with two decimals takes 1.25", TagTypeInt16, 2, "1.25", "1.25", 125, false, 65009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TagValue& tag = c.type == TagTypeDouble ? static_cast<TagValue&>(MakeTag<double>(0.0, -1000.0, 1000.0))
                                                : MakeTag<std::int16_t>(0, -1000, 1000);
        const std::size_t before = messages.Texts().size();
        OpenOn(tag, 0, c.decimals, c.screenId);
        Type(c.keys);
        EXPECT_EQ(Shown(), c.shown);
        // A refused point does not block Enter, unlike a refused letter: "12." is reported once
        // and the remaining 12 is written at the first Enter.
        EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Written);
        EXPECT_DOUBLE_EQ(tag.AsDouble(), c.written);
        const std::vector<std::string> texts = messages.Texts();
        EXPECT_EQ(texts.size() - before, c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(texts.back(), "A decimal point cannot be entered for this value");
        }
    }
}

TEST_F(KeyboardAcceptTest, MinutesPast59AreRefusedAndReported)
{
    NumericValue<std::int32_t>& tag = MakeTag<std::int32_t>(0, 0, 9999);
    OpenOn(tag, 5);
    // The typed point takes the place of the colon, so "1.75" shows as 1:75. Every key is accepted
    // while typing; only Enter finds 75 minutes too many. The single message checked at the end
    // confirms that none came earlier.
    Type("1.75");
    EXPECT_EQ(Shown(), "1:75");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Refused);
    EXPECT_EQ(tag.GetValue(), 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value entered was not accepted"});
}

// Three simulated PLCs; the keyboard's tag lives on the second at M8.
class KeyboardPlcTest : public KeyboardAcceptTest {
protected:
    KeyboardPlcTest()
    {
        auto& manager = lq::Manager::Instance();
        for (int i = 0; i < 3; ++i) {
            // The numbers must come out as 0, 1 and 2, since the tests use the same index for the
            // communication, its proxy and its simulated PLC. EXPECT is used because ASSERT
            // returns from the function, which a constructor does not allow.
            EXPECT_EQ(static_cast<unsigned>(i), manager.CreateCommunication(LqTest::SimProperties(i)));
            proxies.push_back(manager.GetCommunication(static_cast<std::uint32_t>(i)));
            plcs.push_back(lq::Sim::Plc::Get(i));
        }
        CommunicationDirectory::Instance().SetCommunicationCount(3);
    }
    ~KeyboardPlcTest() override
    {
        // The keyboard goes first, while the manager and the communications it may still use
        // exist. The fixture's own members are destroyed only after this body has run.
        keyboard.reset();
        lq::Manager::Destroy();
        CommunicationDirectory::Instance().Reset();
    }

    // Brings the three PLCs into the state the tests start from and returns the tag. The order
    // counts: the tag gets its communication and its leaf is registered before registration is
    // declared finished and the connections are switched on.
    NumericValue<std::int16_t>& PlcTag()
    {
        NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(0, -1000, 1000);
        tag.SetCommIndex(1);
        leaf = std::make_unique<LqTest::Leaf>(tag.GetData(), LqTest::SimBag(0, 8));
        EXPECT_TRUE(proxies[1].RegisterTag(*leaf));
        for (std::size_t i = 0; i < 3; ++i) {
            proxies[i].RegistrationFinished();
            EXPECT_TRUE(LqTest::SwitchOn(proxies[i], plcs[i]));
            // Switching on leaves calls in the simulation's record; clearing it lets the tests
            // compare the record with the calls of the entry alone.
            plcs[i]->Clear();
        }
        return tag;
    }
    // Returns the recorded calls with one list per PLC, in the order of the communication numbers.
    std::vector<std::vector<std::string>> Calls() const
    {
        std::vector<std::vector<std::string>> calls;
        for (const auto& plc : plcs) {
            calls.push_back(plc->Calls());
        }
        return calls;
    }

    std::vector<lq::CommunicationProxy> proxies;
    std::vector<std::shared_ptr<lq::Sim::Plc>> plcs;
    std::unique_ptr<LqTest::Leaf> leaf;
};

TEST_F(KeyboardPlcTest, AnAcceptedEntryIsHeldWrittenOncePerCommunicationAndReleased)
{
    NumericValue<std::int16_t>& tag = PlcTag();
    OpenOn(tag);
    Type("123");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Written);
    EXPECT_EQ(plcs[1]->ReadU16("M", 8), 123);
    // Each communication gets one synchronous write, though only the second has something to
    // write: n is 1 there and 0 for the others. The hold and the release are both recorded as
    // TagHold, so the same text frames the write, and their order is what the test fixes.
    const std::vector<std::vector<std::string>> expected = {
        {"PriorityWriteSync(c=0, n=0)"},
        {"Execute(c=1, TagHold)", "PriorityWriteSync(c=1, n=1)", "Execute(c=1, TagHold)"},
        {"PriorityWriteSync(c=2, n=0)"},
    };
    EXPECT_EQ(Calls(), expected);
}

TEST_F(KeyboardPlcTest, AFailedWriteIsReportedAndKeepsTheKeyboardOpen)
{
    NumericValue<std::int16_t>& tag = PlcTag();
    OpenOn(tag);
    Type("77");
    // Only the next synchronous write fails, so the second Enter below goes through with the same
    // entry.
    plcs[1]->FailNext(lq::detail::Operation::WriteSync, 1);
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::WriteFailed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value entered could not be written to the PLC"});
    EXPECT_EQ(Shown(), "77") << "the entry stays for another try";
    EXPECT_EQ(tag.GetValue(), 0) << "the tag keeps the value its PLC has";
    EXPECT_TRUE(keyboard->Accept(true));
    EXPECT_EQ(plcs[1]->ReadU16("M", 8), 77);
}

TEST_F(KeyboardPlcTest, AnEntryTheTagRefusesIsNotWritten)
{
    // A Latin-1 text tag cannot hold the euro sign; writing would push its old text to the PLC.
    PlcTag();
    auto text = std::make_unique<StringTagValue>(8, DataModel::StrEncoding::Iso8859_1);
    text->SetFromString("old");
    text->SetCommIndex(1);
    OpenOn(*text);
    // Typed, the euro sign would be refused at once; a whole text reaches the entry as it is.
    keyboard->SetString("n\u20AC");
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Refused);
    EXPECT_EQ(text->ToString(), "old");
    EXPECT_EQ(Calls(), (std::vector<std::vector<std::string>>{{}, {}, {}})) << "nothing reaches any PLC";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"The value entered was not accepted"});
    // The text tag is local and dies before the fixture does, so the keyboard that works on it
    // must go first.
    keyboard.reset();
}

TEST_F(KeyboardAcceptTest, AnUnchangedTextIsTakenNotRefused)
{
    // Enter on the text a value holds (a name offered to be confirmed) goes on as Enter on an
    // unchanged number does: no message.
    std::unique_ptr<StringTagValue> name = CreateLocalStringValue(16, DataModel::StrEncoding::Utf8);
    ASSERT_TRUE(name->SetText("Morning"));
    OpenOn(*name);
    EXPECT_EQ(keyboard->AcceptEntry(true), AcceptOutcome::Written);
    EXPECT_EQ(name->ToString(), "Morning");
    // GoogleTest evaluates the streamed part only when the check fails, and then the list has at
    // least one entry, so front() is never called on an empty list.
    EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
    keyboard.reset();
}

TEST_F(KeyboardLimitTest, ALimitTagFollowsWhileTheKeyboardIsOpen)
{
    NumericValue<std::int16_t>& limit = MakeTag<std::int16_t>(-5, -1000, 1000);
    NumericValue<std::int16_t>& tag = MakeTag<std::int16_t>(0, 0, 100);
    // The link replaces the constant minimum of 0 given above: the keyboard must show -5, the
    // value of the linked tag.
    auto& minimum = tag.GetLimits()[NumericValueBase<std::int16_t>::SlotMinimum];
    minimum.isTag = true;
    minimum.linked = &limit;
    TypedKeyboardScreen& typed = OpenOn(tag);
    typed.Show();
    EXPECT_EQ(typed.GetMinimumValue()->GetText(true), "-5");
    limit.SetFromInt16(-20);
    // The changed limit reaches the keyboard through the queue of GUI calls. Without running it
    // the old -5 would still be shown.
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(typed.GetMinimumValue()->GetText(true), "-20");
    typed.EndEntry();
    limit.SetFromInt16(-30);
    // Run here as well, so that an update that was wrongly queued after the end of the entry would
    // show up as -30.
    GuiCallQueue::Instance().RunAll();
    EXPECT_EQ(typed.GetMinimumValue()->GetText(true), "-20") << "no longer observed after the entry";
}

} // namespace
