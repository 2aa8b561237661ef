// The start-up read on a generated project: chunks of at most 100, a failing chunk retried with
// the growing back-off, and the system values and status word 6 that follow the progress.

#include "CommTestSupport.h"

#include <algorithm>

using namespace CommTest;
using ProjectWriter::NumericAddress;

namespace {

// Only the fourth part is set; every other part keeps the default that NumericAddress gives it.
NumericAddress At(std::uint16_t offset)
{
    NumericAddress address;
    address.fourth = offset;
    return address;
}

class StartupSyncTest : public CommEnvironment {};

TEST_F(StartupSyncTest, ChunksRetriesAndTheValuesThatFollow)
{
    ProjectBuilder builder;
    builder.communications = 2;
    builder.commIni.Sim(0, "Line", "M:1024").Sim(1, "Other");
    std::vector<std::uint32_t> tags;
    for (std::uint16_t i = 0; i < 250; ++i) {
        // A 16-bit tag takes two bytes, so tag i lies at offset 2 * i and the last one, tag 249,
        // at 498.
        tags.push_back(builder.Numeric<std::int16_t>(
            builder.records->AddSimple(0, At(static_cast<std::uint16_t>(2 * i)),
                                       ProjectWriter::CommFlag::ReadWrite | ProjectWriter::CommFlag::ReadAtStartup)));
    }
    // These seven elements start at 900, clear of the tags that end at 499. They are added without
    // the ReadAtStartup flag, so the chunks below add up to the 250 numeric tags alone.
    const auto statusRecord = builder.records->AddArray(0, At(900), 7);
    for (std::uint32_t i = 0; i < 7; ++i) {
        ProjectWriter::TagDefinitionRecord fields;
        fields.commRecordIndex = statusRecord;
        fields.elementIndex = i;
        builder.definitions.AddSystemValue(0x23, 241, fields);
    }
    ASSERT_TRUE(RunSetup(builder));

    auto plc = lq::Sim::Plc::Get(0);
    for (std::uint16_t i = 0; i < 250; ++i) {
        // Each tag gets a value of its own, so the checks on tags 0 and 249 (1000 and 1249) show
        // that the first and the last chunk both reached the right tags.
        plc->WriteU16("M", 2 * i, static_cast<std::uint16_t>(1000 + i));
    }
    // Connected before the start-up read begins, so that every failure below is the chunk's.
    for (int c = 0; c < 2; ++c) {
        lq::Core::Command::SwitchState on(true, 0);
        lq::Manager::Instance().GetCommunication(c).Execute(on);
    }
    ASSERT_TRUE(WaitFor([&] { return plc->IsConnected() && lq::Sim::Plc::Get(1)->IsConnected(); }));

    // The second chunk fails four times.
    DataModel::DataAbs* secondChunk = Tag(tags[100])->GetData();
    std::mutex mutex;
    std::vector<std::size_t> sizes;
    int failures = 0;
    // Returning nullopt keeps other operations out of the decision and out of sizes, which then
    // lists asynchronous reads alone, in the order they were issued.
    plc->SetDecider([&](lq::detail::Operation op, const std::string&,
                        const lq::Core::DataList* list) -> std::optional<lq::detail::HookDecision> {
        if (op != lq::detail::Operation::ReadAsync || !list) {
            return std::nullopt;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        sizes.push_back(list->size());
        lq::detail::HookDecision decision;
        // The chunk is recognised by its first tag, number 100, which still works when the
        // remaining tags are regrouped. Because && stops early, failures grows only for lists
        // holding that tag: its reads with counts 0 to 3 fail and the fifth succeeds.
        decision.fail = std::find(list->begin(), list->end(), secondChunk) != list->end() && failures++ < 4;
        return decision;
    });

    std::vector<bool> afterFirstPass;
    KTN::DeSer::Tag::detail::StartupSyncOptions options;
    // Runs the posted call at once on the calling thread, so the test needs no message loop to see
    // the values change.
    options.post = [](std::function<void()> call) { call(); };
    // Replaces the real wait and returns immediately, so the delays are recorded but not sat
    // through. The first call comes after the first pass, which is the moment to capture 113, 114
    // and 112, in that order.
    options.retryWait = [&](std::uint32_t) {
        if (afterFirstPass.empty()) {
            afterFirstPass = {project.GetSystemValue(113)->AsBool(), project.GetSystemValue(114)->AsBool(),
                              project.GetSystemValue(112)->AsBool()};
        }
        return false;
    };
    // The options must be in place before StartCommunications, since the read may already be under
    // way when it returns.
    setup->GetStarter()->SetStartupOptions(options);
    setup->StartCommunications();
    auto sync = setup->GetStarter()->GetStartupSync();
    ASSERT_TRUE(sync);
    ASSERT_TRUE(WaitFor([&] { return !sync->IsRunning(); }));

    // Reads 2, 4, 5 and 6 are the four failures and read 7 succeeds. A wait follows reads 4, 5 and
    // 6 only, which gives the three delays checked next.
    EXPECT_EQ((std::vector<std::size_t>{100, 100, 50, 100, 100, 100, 100}), sizes)
        << "one pass: chunks 1, 2 (fails), 3, 2 again; then the 100 left as one chunk";
    EXPECT_EQ((std::vector<std::uint32_t>{100, 1000, 10000}), sync->Delays());
    EXPECT_EQ((std::vector<bool>{false, true, false}), afterFirstPass)
        << "communication 1 was done at once, communication 0 and so 112 not yet";
    EXPECT_TRUE(project.GetSystemValue(113)->AsBool());
    EXPECT_TRUE(project.GetSystemValue(112)->AsBool());
    EXPECT_EQ(1000, Tag(tags[0])->AsInt32());
    EXPECT_EQ(1249, Tag(tags[249])->AsInt32());

    auto& status = project.controlStatus->GetStatus(0);
    // The mask keeps all eight low bits, so a bit set for a communication the project lacks would
    // fail here too.
    EXPECT_EQ(0x0003, status.Get(6) & 0x00FF) << "SW6 bits 0 and 1: both communications synchronised";
    EXPECT_EQ(0x0003, status.Get(0) & 0x0003) << "SW0 bit 0 (slot) and bit 1 (all synchronised)";
}

TEST_F(StartupSyncTest, StopEndsTheRetryWaitAndJoinsTheThread)
{
    ProjectBuilder builder;
    builder.commIni.Sim(0, "Line");
    builder.Numeric<std::int16_t>(
        builder.records->AddSimple(0, At(0), ProjectWriter::CommFlag::ReadWrite | ProjectWriter::CommFlag::ReadAtStartup));
    ASSERT_TRUE(RunSetup(builder));
    lq::Sim::Plc::Get(0)->SetConnected(false); // the read fails until stopped
    KTN::DeSer::Tag::detail::StartupSyncOptions options;
    options.post = [](std::function<void()> call) { call(); };
    // retryWait is left at its default here, so the thread really waits and RunAll has something
    // to interrupt.
    setup->GetStarter()->SetStartupOptions(options);
    setup->StartCommunications();
    auto sync = setup->GetStarter()->GetStartupSync();
    // A recorded delay shows that the first pass has failed; stopping earlier would not test the
    // retry wait.
    ASSERT_TRUE(WaitFor([&] { return !sync->Delays().empty(); }));
    DeferredCallList::Instance().RunAll(); // what the teardown runs first
    // Checked without WaitFor: the read must be over by the time RunAll returns, not some time
    // later.
    EXPECT_FALSE(sync->IsRunning());
    EXPECT_FALSE(project.GetSystemValue(113)->AsBool());
}

} // namespace
