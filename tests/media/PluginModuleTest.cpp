// The plug-in modules: found in the build tree by the programs built there, and a missing one
// reported once through the system messages while every use of it fails.

#include "media/HttpClientAbs.h"
#include "media/VideoCodecAbs.h"
#include "utility/PluginModule.h"
#include "tests/fixtures/files/MessageRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(PluginModule, TheBuildTreesModulesAreFoundWithTheirEntries)
{
    TestSupport::MessageRecorder messages;
    // The last argument is the caller's wording for what needs the module; the next test looks for
    // it in the message.
    EXPECT_NE(KTN::Utility::PluginEntry(KTN::Media::kVideoPluginFile, KTN::Media::kVideoPluginEntry, "video"), nullptr);
    EXPECT_NE(KTN::Utility::PluginEntry(KTN::Controls::Webcam::kHttpPluginFile,
                                        KTN::Controls::Webcam::kHttpPluginEntry, "webcam"),
              nullptr);
    const KTN::Media::VideoCodec* codec = KTN::Media::LoadVideoCodec();
    // An assertion rather than an expectation, because the next lines call through this pointer.
    ASSERT_NE(codec, nullptr);
    EXPECT_NE(codec->makeVideo(), nullptr);
    EXPECT_NE(codec->makeSound(), nullptr);
    EXPECT_TRUE(messages.Messages().empty());
}

TEST(PluginModule, AMissingModuleOrEntryIsReportedOnceAndFailsEveryUse)
{
    struct Case {
        const char* file;
        const char* entry;
        const char* named; // what the message names
    };
    // The first case fails on the file itself, so the message names the file. The second names an
    // existing module but an entry it does not have, so the message names the entry.
    const Case cases[] = {
        {"vrn-no-such-module.so", "hmi_anything_1", "vrn-no-such-module.so"},
        {KTN::Media::kVideoPluginFile, "hmi_video_codec_0", "hmi_video_codec_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Made anew in each round, so that one case's message does not count towards the next
        // one's total.
        TestSupport::MessageRecorder messages;
        EXPECT_EQ(KTN::Utility::PluginEntry(c.file, c.entry, "Doing it"), nullptr);
        // The repeated call must fail like the first but add no second message, which the count of
        // one below proves.
        EXPECT_EQ(KTN::Utility::PluginEntry(c.file, c.entry, "Doing it"), nullptr);
        const auto texts = messages.Texts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find("Doing it"), std::string::npos) << texts[0];
        EXPECT_NE(texts[0].find(c.named), std::string::npos) << texts[0];
    }
}

} // namespace
