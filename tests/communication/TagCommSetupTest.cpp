// The set-up on generated projects with simulated PLCs: the exact system messages for refused
// communications and tags and for damaged sections (invalid gateways, bad struct nesting, indices
// and counts that do not fit); registration, subscription batches and the teardown order as the
// simulator records them.

#include "CommTestSupport.h"

#include <algorithm>
#include <fstream>

using namespace CommTest;
using ProjectWriter::CommFlag::ReadWrite;
using ProjectWriter::NumericAddress;

namespace {

// rfind with position 0 can match only at the start of a call, so the length of the prefix sets
// how narrow the count is: "RegisterTag(c=0" takes in every registration on communication 0, while
// adding the address and size picks out one.
std::size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix)
{
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(),
                                                  [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

class TagCommSetupTest : public CommEnvironment {};

TEST_F(TagCommSetupTest, CommunicationFailuresAreReportedWithTheirIndex)
{
    // prepare shapes the project, result is what RunSetup must return, and texts lists every
    // message expected, since the loop also compares the count.
    struct Case {
        std::string name;
        std::function<void(ProjectBuilder&)> prepare;
        bool result;
        std::vector<std::string> texts;
    };
    // The results show which faults end the set-up. A communication or tag refused by the library
    // is reported and the set-up goes on; a missing section or an unreadable number in comm.ini
    // makes it return false.
    const std::vector<Case> cases = {
        {"manager refuses communication 0, 1 goes on",
         [](ProjectBuilder& b) {
             b.communications = 2;
             b.commIni.Sim(0, "A").Sim(1, "B");
             // The refusal is armed before RunSetup creates the communications. It costs two
             // messages: one for the creation itself and one for the tags that can no longer be
             // registered there.
             lq::Sim::Plc::RefuseCreation(0, "no PLC at this address");
         },
         true,
         {"Communication 0: Communication creation failed: no PLC at this address",
          "No tags for the communication(s) 0 are registered, because the communications were not created"}},
        {"no section for communication 1",
         [](ProjectBuilder& b) {
             // Two communications are counted but only section 0 is written, so looking up the
             // section for index 1 fails.
             b.communications = 2;
             b.commIni.Sim(0, "A");
         },
         false,
         {"Communication 1: comm.ini: no section [Comm1] for communication 1"}},
        {"a bad number in the section",
         [](ProjectBuilder& b) { b.commIni.Sim(0, "A").Set(0, "DefaultPollMs", "soon"); },
         false,
         {"Communication 0: Communication properties failed to initialize: Conversion error: Conversion of 'soon' "
          "to numeric type failed (DefaultPollMs in [Comm0])"}},
        {"an unknown driver",
         [](ProjectBuilder& b) { b.commIni.Set(0, "Driver", "serial"); },
         true,
         {"Communication 0: Communication creation failed: Unknown driver 'serial'",
          "No tags for the communication(s) 0 are registered, because the communications were not created"}},
        {"a tag the PLC cannot hold",
         [](ProjectBuilder& b) {
             // The simulated area has 16 bytes. A 32-bit tag at offset 14 would need bytes 14 to
             // 17, so the registration is refused.
             b.commIni.Sim(0, "A", "M:16");
             b.Numeric<std::int32_t>(b.records->AddSimple(0, At(14)));
         },
         true,
         {"Communication REJECTES registration of tag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh environment. The framework has already called SetUp before the
        // body and calls TearDown after it, so this order keeps the calls paired.
        TearDown();
        SetUp();
        ProjectBuilder builder;
        c.prepare(builder);
        EXPECT_EQ(c.result, RunSetup(builder));
        for (const std::string& text : c.texts) {
            EXPECT_TRUE(messages->Contains(text)) << text << "\nposted: " << ::testing::PrintToString(messages->Texts());
        }
        // The loop above finds missing messages; comparing the count also catches extra ones.
        EXPECT_EQ(c.texts.size(), messages->Count()) << ::testing::PrintToString(messages->Texts());
    }
}

// Tags name their communication by index, so a refused one must leave a gap. If the later ones
// moved up, the tag on communication 1 would read from the wrong PLC or from none.
TEST_F(TagCommSetupTest, ARefusedCommunicationKeepsItsIndexAndItsConnectionEntry)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "A").Sim(1, "B");
    const auto tag = builder.Numeric<std::int16_t>(builder.records->AddSimple(1, At(2)));
    lq::Sim::Plc::RefuseCreation(0, "down");
    ASSERT_TRUE(RunSetup(builder));
    // Index 0 still answers, with an empty proxy, and communication 1 stays at index 1.
    EXPECT_TRUE(lq::Manager::Instance().GetCommunication(0).IsEmpty());
    EXPECT_FALSE(lq::Manager::Instance().GetCommunication(1).IsEmpty());
    // The refused communication has an entry as well, so an entry's position equals the index of
    // its communication.
    EXPECT_EQ(2u, project.connectionStatus->GetEntryCount());
    auto plc = lq::Sim::Plc::Get(1);
    // Bytes 2 and 3 are those of the tag defined above. Reading 321 back through the directory
    // proves that the tag reaches PLC 1 although communication 0 is empty.
    plc->WriteU16("M", 2, 321);
    lq::Core::Command::SwitchState on(true, 0);
    lq::Manager::Instance().GetCommunication(1).Execute(on);
    ASSERT_TRUE(WaitFor([&] { return plc->IsConnected(); }));
    EXPECT_TRUE(CommunicationDirectory::Instance().ReadTagSync(Tag(tag)));
    EXPECT_EQ(321, Tag(tag)->AsInt32());
}

// Writes the lowest byte first, whatever the byte order of the host: 1000 becomes E8 03 00 00.
// There is no bounds check, so offset + 4 must not exceed the size of the vector.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

TEST_F(TagCommSetupTest, DamagedSectionsEndTheSetUpWithAMessageThatNamesThem)
{
    // A case can go wrong in two ways: prepare describes an inconsistent project, or damage
    // patches the bytes of a sound one after it is built.
    struct Case {
        std::string name;
        std::function<void(ProjectBuilder&)> prepare;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string text; // the one message, or its beginning when it ends in "..."
    };
    // Cases whose project is already inconsistent use none for the damage; those that patch the
    // file start from oneTag, the smallest project with one record and one definition.
    const auto none = [](std::vector<std::uint8_t>&) {};
    const auto oneTag = [](ProjectBuilder& b) { b.Numeric<std::int16_t>(b.records->AddSimple(0, At(0))); };
    // In the last three cases the patched number returns in the message. 1000 records of 36 bytes
    // need 36000 bytes. The pair count is reached through the position stored at 280; 0x33000000
    // is 855638016, and at 8 bytes a pair that makes 6845104128, more than 32 bits can hold, so
    // the size has to be computed in a wider type.
    const std::vector<Case> cases = {
        {"a slave with two masters",
         [](ProjectBuilder& b) {
             // Section 0 comes from the loop below, so only section 1 is added. The tags are
             // numbered as they are defined: a is 0, c is 1 and the slave is 2, the number the
             // message names.
             b.communications = 2;
             b.commIni.Sim(1, "B");
             const auto a = b.Numeric<std::int16_t>(b.records->AddSimple(0, At(0)));
             const auto c = b.Numeric<std::int16_t>(b.records->AddSimple(0, At(2)));
             const auto slave = b.Numeric<std::int16_t>(b.records->AddSimple(1, At(0)));
             b.pairs->Add(a, slave);
             b.pairs->Add(c, slave);
         },
         none, "Gateway pair list: tag 2: Gateway is invalid: slave tag has multiple masters"},
        {"a slave whose master belongs to no communication",
         [](ProjectBuilder& b) {
             // This definition has no communication record, so tag 0 has no communication to take
             // over as master. The slave becomes tag 1.
             b.definitions.AddNumeric(ProjectWriter::NumericDefinition<std::int16_t>{});
             const auto slave = b.Numeric<std::int16_t>(b.records->AddSimple(0, At(0)));
             b.pairs->Add(0, slave);
         },
         none, "Gateway pair list: tag 1: Failed to retrive CommIndex from TagId"},
        {"a pair that names no tag",
         [](ProjectBuilder& b) {
             // The only tag is number 0, so the pair's slave 99 cannot be found.
             const auto master = b.Numeric<std::int16_t>(b.records->AddSimple(0, At(0)));
             b.pairs->Add(master, 99);
         },
         none, "Gateway pair list: the pair of master 0 and slave 99: deser: gateway: cannot get master or slave value"},
        {"struct levels 1, 1, 3",
         [](ProjectBuilder& b) {
             // The second number of each member is its level. Going from 1 to 3 skips level 2, so
             // the third member has no parent to belong to.
             const auto record = b.records->AddStruct(0, At(0), {{1, 1}, {2, 1}, {3, 3}});
             for (std::uint32_t member = 0; member < 3; ++member) {
                 b.Numeric<std::int16_t>(record, member);
             }
         },
         none, "Tag communication records: record 0: VPJ file inconsistent: struct level"},
        {"a record on a communication the project does not have",
         [](ProjectBuilder& b) { b.Numeric<std::int16_t>(b.records->AddSimple(3, At(0))); }, none,
         "Tag communication records: record 0: CommIndex is invalid (it names the communication 3; the project has 1)"},
        {"a record without a communication",
         [](ProjectBuilder& b) { b.Numeric<std::int16_t>(b.records->AddSimple(255, At(0))); }, none,
         "Tag communication records: record 0: CommIndex is invalid (it names the communication 255; the project has 1)"},
        {"an address string past the table",
         [](ProjectBuilder& b) {
             // The table of this project has a single address string, so index 5 points past it.
             NumericAddress address = At(0);
             address.stringIndex = 5;
             b.Numeric<std::int16_t>(b.records->AddSimple(0, address));
         },
         none,
         "Tag communication records: record 0: it names the address string 5, which does not exist (the address "
         "string table has 1)"},
        {"a definition on a record that does not exist", [](ProjectBuilder& b) { b.Numeric<std::int16_t>(7); }, none,
         "Tag definitions: definition 0 names the tag communication record 7, but there are 0"},
        {"more tag communication records than the file holds", oneTag,
         [](std::vector<std::uint8_t>& file) { PutU32(file, 272, 1000); },
         "Wrong file structure (tag comm): the file ends before the 1000 records the header counts (36000 bytes "
         "needed at position ..."},
        {"an address string table past the end", oneTag,
         [](std::vector<std::uint8_t>& file) { PutU32(file, 448, 0x7FFFFFFF); },
         "Address strings: its position 2147483647 lies past the end of the file (..."},
        {"a gateway pair count larger than the file", oneTag,
         [](std::vector<std::uint8_t>& file) { PutU32(file, LoadU32(&file[280]), 0x33000000); },
         "Gateway pair list: the file ends before the 855638016 pairs its count announces (6845104128 bytes needed at "
         "position ..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ProjectBuilder builder;
        // Every case gets a valid section 0 first; prepare then adds only what differs.
        builder.commIni.Sim(0, "A");
        c.prepare(builder);
        // RunSetupOn is handed nothing but the bytes of the project file, so comm.ini has to be
        // written to the directory beforehand.
        std::ofstream(dir / "comm.ini") << builder.commIni.Text();
        std::vector<std::uint8_t> file = builder.Build();
        // The damage comes after Build, so no count or position is worked out again to match it.
        c.damage(file);
        EXPECT_FALSE(RunSetupOn(file));
        const std::vector<std::string> texts = messages->Texts();
        // This must be an ASSERT: the comparisons below call front(), which needs a message to be
        // there.
        ASSERT_EQ(1u, texts.size()) << ::testing::PrintToString(texts);
        // A trailing "..." asks for a comparison of the beginning only, for messages that go on
        // with positions or sizes that depend on the generated file.
        if (c.text.size() > 3 && c.text.compare(c.text.size() - 3, 3, "...") == 0) {
            EXPECT_EQ(0u, texts.front().rfind(c.text.substr(0, c.text.size() - 3), 0)) << texts.front();
        } else {
            EXPECT_EQ(c.text, texts.front());
        }
        // The set-up must not leave a half-built starter behind, or a caller could go on to start
        // communications for a project that was refused.
        EXPECT_EQ(nullptr, setup->GetStarter()) << "nothing is left to start";
    }
}

// Runs 4 types times 256 ids, 1024 set-ups in all, and accepts just two outcomes: the tag exists,
// or a single message blames definition 0. A crash, a silent failure or a second message breaks
// the test.
TEST_F(TagCommSetupTest, EverySystemValueADefinitionCanNameIsMadeOrRefusedInWords)
{
    // A damaged type or id byte can turn any definition into any system value.
    for (const std::uint8_t type : std::initializer_list<std::uint8_t>{0x20, 0x21, 0x22, 0x23}) {
        // The counter is wider than the id on purpose: an 8-bit one would wrap from 255 to 0 and
        // the loop would never end.
        for (unsigned id = 0; id < 256; ++id) {
            SCOPED_TRACE("type " + std::to_string(type) + ", id " + std::to_string(id));
            TearDown();
            SetUp();
            ProjectBuilder builder;
            // Without communications no comm.ini section is needed, so a failure can come only
            // from the definition.
            builder.communications = 0;
            builder.definitions.AddSystemValue(type, static_cast<std::uint8_t>(id));
            if (RunSetup(builder)) {
                EXPECT_NE(nullptr, Tag(0));
                continue;
            }
            const std::vector<std::string> texts = messages->Texts();
            ASSERT_EQ(1u, texts.size()) << ::testing::PrintToString(texts);
            EXPECT_EQ(0u, texts.front().rfind("Tag definitions: definition 0: ", 0)) << texts.front();
        }
    }
}

TEST_F(TagCommSetupTest, RegistrationSubscriptionBatchesAndTeardownOrder)
{
    // Communication 0 gets a plain tag and an array, communication 1 a single tag, so that calls
    // can be told apart by communication.
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "A").Sim(1, "B");
    const auto plain = builder.Numeric<std::int16_t>(builder.records->AddSimple(0, At(0)));
    const auto array = builder.records->AddArray(0, At(10), 3);
    for (std::uint32_t i = 0; i < 3; ++i) {
        // The definitions name elements 2, 1 and 0 in that order. The registration must still be a
        // single array that starts at M:10.
        builder.Numeric<std::uint8_t>(array, 2 - i); // elements out of order
    }
    const auto other = builder.Numeric<float>(builder.records->AddSimple(1, At(4)));
    ASSERT_TRUE(RunSetup(builder));
    setup->StartCommunications();

    auto plc0 = lq::Sim::Plc::Get(0);
    auto plc1 = lq::Sim::Plc::Get(1);
    auto calls = plc0->Calls();
    // One registration for the plain tag and one for the whole array; registering element by
    // element would give four.
    EXPECT_EQ(2u, CountCalls(calls, "RegisterTag(c=0")) << ::testing::PrintToString(calls);
    EXPECT_EQ(1u, CountCalls(calls, "RegisterTag(c=0, M:10, n=3)")) << "one array of three";
    EXPECT_EQ(1u, CountCalls(calls, "RegistrationFinished(c=0)"));
    EXPECT_EQ(1u, CountCalls(calls, "RegisterSpecial(c=0, ConnectionState)"));

    auto& subscriptions = TagSubscriptionManager::Instance();
    // Clearing the records lets the next checks compare the whole list of calls instead of
    // counting prefixes.
    plc0->Clear();
    plc1->Clear();
    // AddUse and ReleaseUse only count users; UpdateSubscriptions sends the difference, one call
    // per communication. Two uses of the same tag therefore still give add=1.
    subscriptions.AddUse(Tag(plain));
    subscriptions.AddUse(Tag(plain));
    subscriptions.AddUse(Tag(other));
    subscriptions.UpdateSubscriptions();
    EXPECT_EQ((std::vector<std::string>{"Subscribe(c=0, add=1, drop=0)"}), plc0->Calls());
    EXPECT_EQ((std::vector<std::string>{"Subscribe(c=1, add=1, drop=0)"}), plc1->Calls());
    EXPECT_TRUE(plc0->IsSubscribed(Tag(plain)->GetData()));
    // The count goes from 2 to 1. Only the step to 0 may drop the subscription.
    subscriptions.ReleaseUse(Tag(plain));
    subscriptions.UpdateSubscriptions();
    EXPECT_TRUE(plc0->IsSubscribed(Tag(plain)->GetData())) << "one user is left";

    // A refused update is kept and offered again.
    plc0->RefuseNext(lq::detail::Operation::Subscribe, 1);
    subscriptions.ReleaseUse(Tag(plain));
    subscriptions.UpdateSubscriptions();
    EXPECT_TRUE(messages->Contains("Internal Error when trying to update subscriptions"));
    EXPECT_TRUE(plc0->IsSubscribed(Tag(plain)->GetData()));
    subscriptions.UpdateSubscriptions();
    EXPECT_FALSE(plc0->IsSubscribed(Tag(plain)->GetData()));

    std::vector<std::string> beforeDestroy;
    // The list of calls is copied at the moment the deferred call runs, which fixes its place in
    // the teardown. The lambda captures by reference, so beforeDestroy and plc0 must outlive the
    // two resets.
    DeferredCallList::Instance().Add([&] { beforeDestroy = plc0->Calls(); });
    // The set-up goes before the module. The simulated PLCs can still be asked for their calls
    // afterwards, which lets the test see one Destroy for each communication.
    setup.reset();
    module.reset();
    EXPECT_EQ(0u, CountCalls(beforeDestroy, "Destroy(")) << "deferred calls run before the manager goes";
    EXPECT_EQ(1u, CountCalls(plc0->Calls(), "Destroy(c=0)"));
    EXPECT_EQ(1u, CountCalls(plc1->Calls(), "Destroy(c=1)"));
}

} // namespace
