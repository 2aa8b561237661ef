#include "project/CoreModule.h"
#include "project/SysKeyText.h"
#include "tests/fixtures/TempDir.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "utility/GuiCallQueue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

const char* const GermanKeys = R"(<?xml version="1.0" encoding="utf-8"?>
<syskeytext>
  <data id="1" text="before the version"/>
  <fileversion major="1" minor="2"/>
  <data id="1180" text="Zurück\nzum Start"/>
  <data id="1180" text="second"/>
  <data text="Löschen" id="1056"/>
  <data id="1190" text="Enter"/>
  <block>
    <keysP id="7" K200="a" K201="A\nx" K202="ä" K203="Ä"/>
    <keysP id="7" K200="dup" K201="" K202="" K203=""/>
    <keysP K203="3" id="8" K200="0" K201="1" K202="2"/>
    <keysF id="9" K200="F1" K201="" K202="" K203=""/>
  </block>
  <data id="1191" oops="x"/>
  <data id="1192" text="after the bad entry"/>
  <keysF id="10" K200="F2"/>
</syskeytext>
)";

class SysKeyTextFixture : public ::testing::Test {
protected:
    std::string Folder(const std::string& name, const std::string& content)
    {
        WriteFile(m_dir / name / "syskeytext.xml", content);
        return (m_dir / name).string();
    }

    TestSupport::TempDir m_dir;
    SysKeyText m_texts;
};

} // namespace

TEST_F(SysKeyTextFixture, LoadsTextsAndSectionsFromTheVersionOn)
{
    ASSERT_TRUE(m_texts.Load(Folder("de", GermanKeys)));

    EXPECT_EQ(m_texts.GetKeyText(1180, 0), "Zurück\nzum Start"); // first of an id wins
    EXPECT_EQ(m_texts.GetKeyText(1056, 0), "Löschen");            // attributes in either order
    EXPECT_EQ(m_texts.GetKeyText(1, 0), "");                      // before the version: not read
    EXPECT_EQ(m_texts.GetKeyText(1192, 0), "");                   // a bad entry ends the pass
    EXPECT_EQ(m_texts.KeyTexts().size(), 3U);

    const SysKeyText::SectionMap expectedP{
        {7, {{200, "a"}, {201, "A\nx"}, {202, "ä"}, {203, "Ä"}}},
        {8, {{200, "0"}, {201, "1"}, {202, "2"}, {203, "3"}}},
    };
    EXPECT_EQ(m_texts.KeysP(), expectedP);
    const SysKeyText::SectionMap expectedF{{9, {{200, "F1"}, {201, ""}, {202, ""}, {203, ""}}}};
    EXPECT_EQ(m_texts.KeysF(), expectedF);
}

TEST_F(SysKeyTextFixture, AFailedLoadKeepsThePreviousTexts)
{
    ASSERT_TRUE(m_texts.Load(Folder("de", GermanKeys)));
    TestSupport::MessageRecorder messages;
    // Without a file the keys keep their texts silently; a file that is there but cannot be read
    // is said, a malformed one with the line of its fault.
    EXPECT_FALSE(m_texts.Load((m_dir / "missing").string()));
    EXPECT_TRUE(messages.Messages().empty());
    EXPECT_FALSE(m_texts.Load(Folder("old", R"(<syskeytext><fileversion major="0" minor="1"/>)"
                                            R"(<data id="1180" text="x"/></syskeytext>)")));
    EXPECT_FALSE(m_texts.Load(Folder("bad", "<syskeytext>\n<data id=")));
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(texts[0], "Can't find or read from file '" + SysKeyText::FilePath((m_dir / "old").string()) + "' !");
    EXPECT_EQ(texts[1].rfind("Can't find or read from file '" + SysKeyText::FilePath((m_dir / "bad").string()) +
                                 " (line 2: ",
                             0),
              0U)
        << texts[1];
    EXPECT_EQ(m_texts.GetKeyText(1180, 0), "Zurück\nzum Start");
    EXPECT_EQ(m_texts.KeysP().size(), 2U);

    // A later good load replaces everything, sections included.
    ASSERT_TRUE(m_texts.Load(Folder("en", R"(<syskeytext><fileversion major="2" minor="1"/>)"
                                           R"(<data id="1180" text="Back"/></syskeytext>)")));
    EXPECT_EQ(m_texts.GetKeyText(1180, 0), "Back");
    EXPECT_EQ(m_texts.GetKeyText(1056, 0), "");
    EXPECT_TRUE(m_texts.KeysP().empty());
    EXPECT_TRUE(m_texts.KeysF().empty());
}

TEST(SysKeyText, FilePathJoinsTheFolder)
{
    EXPECT_EQ(SysKeyText::FilePath("lang"), "lang/syskeytext.xml");
    EXPECT_EQ(SysKeyText::FilePath("lang/"), "lang/syskeytext.xml");
    EXPECT_EQ(SysKeyText::FilePath(""), "syskeytext.xml");
}

TEST(SysKeyText, KeyTextsByRange)
{
    SysKeyText texts;
    texts.AddKeyText(0x420, "Space");
    texts.AddKeyText(0x47E, "Tilde key");
    texts.AddKeyText(65, "by code");
    texts.AddKeyText(0x420, "ignored");

    struct Case {
        int32_t key;
        uint32_t code;
        std::string text;
        bool has;
    };
    const Case cases[] = {
        {0x441, 0, "A", true},          // printable: the id's low byte
        {0x421, 0, "!", true},          // first printable
        {0x47D, 0, "}", true},          // last printable
        {0x420, 0, "Space", false},     // not printable: looked up; "has" asks the code
        {0x420, 65, "Space", true},     // ... which is in the map
        {0x500, 65, "", true},          // the code is known, the key is not: no text
        {0x47E, 0, "Tilde key", false}, // just past the printable range
        {0x4AC, 13, "\r", true},        // control character of the typed code
        {0x4AC, 0, "", true},
        {0x4AC, 0xE4, "\xE4", true},
        {0x4AC, 0x4241, "AB", true},    // wider code: bytes lowest first
        {0x4AC, 0x4100, "", true},      // ... up to the first zero byte
        {0x500, 0, "", false},          // unknown: empty, never an error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(texts.GetKeyText(c.key, c.code), c.text);
        EXPECT_EQ(texts.HasKeyText(c.key, c.code), c.has);
    }
}

TEST(SysKeyText, SectionEntriesKeepTheFirstAndBreakLines)
{
    SysKeyText::SectionMap section;
    SysKeyText::AddSectionEntry(section, 3, "a\\nb", "\\n", "x\\", "\\\\n");
    SysKeyText::AddSectionEntry(section, 3, "other", "", "", "");
    ASSERT_EQ(section.size(), 1U);
    EXPECT_EQ(section.at(3).at(200), "a\nb");
    EXPECT_EQ(section.at(3).at(201), "\n");
    EXPECT_EQ(section.at(3).at(202), "x\\");
    EXPECT_EQ(section.at(3).at(203), "\\\n");
}

TEST(CoreModule, ReleasingItEndsTheGuiCallQueue)
{
    auto held = std::make_shared<int>(1);
    bool woken = false;
    GuiCallQueue::Instance().SetWakeUp([&woken] { woken = true; });
    auto module = std::make_shared<KTN::Core::Module>();
    GuiCallQueue::Instance().Post([held] {});
    EXPECT_TRUE(woken);
    EXPECT_EQ(held.use_count(), 2);

    module.reset();
    EXPECT_EQ(GuiCallQueue::Instance().Pending(), 0U);
    EXPECT_EQ(held.use_count(), 1); // the queued call and what it held are gone

    woken = false;
    GuiCallQueue::Instance().Post([] {});
    EXPECT_FALSE(woken); // no wake-up hook into a window that is gone
    GuiCallQueue::Instance().Clear();
}
