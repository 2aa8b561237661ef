// The language switch: which files it reads, what a refused switch keeps, and readers on other
// threads during a switch.

#include "rendering/FontRegistry.h"
#include "rendering/LanguageSwitch.h"
#include "project/SysKeyText.h"
#include "tests/fixtures/LanguageFile.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/rendering/RenderingFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using TestSupport::LanguageFile;

// Switches languages on a temporary project and checks the texts as well as the places that record
// the current language. The member order matters: the switch is built from the project, the fonts
// and the key texts, so it comes last and is destroyed first.
class LanguageSwitchTest : public testing::Test {
protected:
    LanguageSwitchTest()
    {
        project.root->SetVisualizationName("Local");
        project.root->CreateDirectoryPath("data/");
        // Language 0 is the one a first switch falls back to when the language asked for has no
        // file.
        project.root->SetStartLanguage(0);
        configuration = project.root->GetModuleFactory()->CreateConfiguration(*project.root);
        project.root->SetConfiguration(configuration);
    }

    // Writes a file named by base name and two-digit language number, so language 1 becomes
    // appl/lang/Texts_01.xml by default. Missing folders are created, and an existing file of that
    // name is replaced.
    void WriteLanguage(uint8_t language, const LanguageFile& file, const std::string& folder = "appl/lang",
                       const std::string& name = "Texts")
    {
        const std::filesystem::path path = project.dir.Path() / folder;
        std::filesystem::create_directories(path);
        file.Write(path / (name + "_" + (language < 10 ? "0" : "") + std::to_string(language) + ".xml"));
    }

    static LanguageFile Standard(LanguageFile::Entries entries)
    {
        LanguageFile file;
        file.standard = std::move(entries);
        return file;
    }

    // Declared before the project, so that it already records while the project is set up and
    // still does while it is torn down.
    TestSupport::MessageRecorder messages;
    RenderingTest::ProjectWorld project;
    std::shared_ptr<ConfigAbs> configuration;
    Rnd::FontRegistry fonts{project.root.get(), false};
    SysKeyText keyTexts;
    Rnd::LanguageSwitch texts{*project.root, fonts, keyTexts};
};

TEST_F(LanguageSwitchTest, SecondFileInTheDataFolderWinsOnEqualIds)
{
    WriteLanguage(1, Standard({{1, "main"}, {2, "only main"}}));
    // The base name differs, so the two files belong together by their language number alone. They
    // are merged by id: id 1 is in both and comes from the data folder, while ids 2 and 3 each
    // come from the one file that has them.
    WriteLanguage(1, Standard({{1, "custom"}, {3, "only custom"}}), "data", "Mine");
    ASSERT_TRUE(texts.Switch(1, false));
    EXPECT_EQ(texts.GetLanguageIndex(), 1);
    EXPECT_EQ(texts.GetText(1), "custom");
    EXPECT_EQ(texts.GetText(2), "only main");
    EXPECT_EQ(texts.GetText(3), "only custom");
    EXPECT_EQ(texts.GetText(99), "");
    // The switch, the project's language state and the configuration each hold the language, and a
    // normal switch must move all three.
    EXPECT_EQ(project.root->GetLanguageState()->AsUInt32(), 1u);
    EXPECT_EQ(configuration->GetLanguage(), 1);
}

// A language whose file cannot be read leaves no text blank: a standard text is the first
// language's, else the id in digits. An intact language's missing text stays empty.
TEST_F(LanguageSwitchTest, ADamagedLanguageFileFallsBackToTheFirstLanguageThenToTheId)
{
    WriteLanguage(0, Standard({{1, "first"}}));
    WriteLanguage(1, Standard({{1, "eins"}}));
    // The root element is never closed, so the file exists but does not parse. The folder is
    // already there thanks to the two writes above; a plain stream would not create it.
    std::ofstream(project.dir.Path() / "appl" / "lang" / "Texts_02.xml") << "<language name=\"Texts\">";
    // A damaged file does not refuse the switch, unlike a missing one.
    ASSERT_TRUE(texts.Switch(2, false));
    EXPECT_EQ(texts.GetText(1), "first");
    // Id 7 is in neither file, so its digits are the last resort.
    EXPECT_EQ(texts.GetText(7), "7");
    // The fallback ends with the damaged language: after a switch to an intact one, id 7 is empty
    // again.
    ASSERT_TRUE(texts.Switch(1, false));
    EXPECT_EQ(texts.GetText(1), "eins");
    EXPECT_EQ(texts.GetText(7), "");
}

TEST_F(LanguageSwitchTest, RefusedSwitchesKeepTheTextsOfTheCurrentLanguage)
{
    WriteLanguage(1, Standard({{1, "one"}}));
    ASSERT_TRUE(texts.Switch(1, false));

    // The current language again: nothing is read, even when its file changed.
    WriteLanguage(1, Standard({{1, "changed"}}));
    // False here means that nothing changed, not that something failed; the old text proves that
    // the rewritten file was not read.
    EXPECT_FALSE(texts.Switch(1, false));
    EXPECT_EQ(texts.GetText(1), "one");

    // A language without a file.
    const size_t before = messages.Messages().size();
    EXPECT_FALSE(texts.Switch(4, false));
    EXPECT_EQ(texts.GetLanguageIndex(), 1);
    EXPECT_EQ(texts.GetText(1), "one");
    EXPECT_EQ(configuration->GetLanguage(), 1);
    EXPECT_EQ(messages.Messages().size(), before + 1) << "the project root reports the missing file";
}

TEST_F(LanguageSwitchTest, FirstSwitchWithoutAFileTakesTheStartLanguage)
{
    WriteLanguage(0, Standard({{1, "start"}}));
    // No language is loaded yet, so there is nothing to keep. The call succeeds although it loads
    // language 0 instead of 3, so a caller has to read the index to learn which one it got.
    ASSERT_TRUE(texts.Switch(3, false));
    EXPECT_EQ(texts.GetLanguageIndex(), 0);
    EXPECT_EQ(texts.GetText(1), "start");
}

TEST_F(LanguageSwitchTest, UserLanguageIsNotStoredAsTheConfiguredOne)
{
    WriteLanguage(0, Standard({{1, "zero"}}));
    WriteLanguage(2, Standard({{1, "two"}}));
    ASSERT_TRUE(texts.Switch(0, false));
    // The second argument marks a language chosen for a user. Texts and language state follow it,
    // while the configuration keeps 0.
    ASSERT_TRUE(texts.Switch(2, true));
    EXPECT_EQ(texts.GetText(1), "two");
    EXPECT_EQ(configuration->GetLanguage(), 0);
    EXPECT_EQ(project.root->GetLanguageState()->AsUInt32(), 2u);
}

TEST_F(LanguageSwitchTest, AKeyboardFolderThatLeavesTheProjectIsNeverRead)
{
    // Key texts that would change every keyboard, inside the visualization folder and outside it.
    const std::filesystem::path fixture = std::filesystem::path(HMI_FIXTURES_DIR) / "xml" / "syskeytext.xml";
    // Keyboard paths start from this folder. From appl/mgf/Local, "../../kb" leads to appl/kb,
    // where a readable copy lies, so the empty key texts below come from the refusal and not from
    // a missing file.
    const std::filesystem::path visualization = project.dir.Path() / "appl" / "mgf" / "Local";
    std::filesystem::create_directories(visualization / "en_US");
    std::filesystem::create_directories(project.dir.Path() / "appl" / "kb");
    std::filesystem::copy_file(fixture, visualization / "en_US" / "syskeytext.xml");
    std::filesystem::copy_file(fixture, project.dir.Path() / "appl" / "kb" / "syskeytext.xml");
    LanguageFile inside = Standard({{1, "inside"}});
    inside.keyboard = "<systemkeyboard path=\"en_US\"/>";
    LanguageFile outside = Standard({{1, "outside"}});
    outside.keyboard = "<systemkeyboard path=\"../../kb\"/>";
    WriteLanguage(0, outside);
    WriteLanguage(1, inside);

    // Only the keyboard part is refused; the switch itself and its texts go through.
    ASSERT_TRUE(texts.Switch(0, false));
    EXPECT_EQ(texts.GetText(1), "outside");
    EXPECT_TRUE(keyTexts.KeyTexts().empty()) << "the key texts outside the project stay unused";
    EXPECT_EQ(project.root->GetSystemScreenFilePath(65001).find("kb"), std::string::npos);
    // The report must name the refused path, so that the faulty language file can be found.
    const std::vector<std::string> said = messages.Texts();
    EXPECT_TRUE(std::any_of(said.begin(), said.end(),
                            [](const std::string& text) { return text.find("../../kb") != std::string::npos; }))
        << ::testing::PrintToString(said);

    ASSERT_TRUE(texts.Switch(1, false));
    EXPECT_FALSE(keyTexts.KeyTexts().empty()) << "the same file inside the folder is read";
}

TEST_F(LanguageSwitchTest, ErrorAndHelpTablesAndTheAverageErrorLength)
{
    LanguageFile file;
    file.error = {{1, "0123456789"}, {2, "01234567890123456789"}};
    file.help = {{5, "help text"}};
    file.keyboard = "<systemkeyboard path=\"fr_FR\"/>";
    WriteLanguage(0, file);
    ASSERT_TRUE(texts.Switch(0, false));
    // The average runs over the error texts: (10 + 20) / 2 = 15.
    EXPECT_EQ(texts.GetAverageTextLength(), 15u);
    EXPECT_EQ(texts.GetText2(2), "01234567890123456789");
    EXPECT_EQ(texts.GetText3(5), "help text");
    // Id 5 exists only among the help texts. The three tables do not fall back on one another, so
    // the standard lookup stays empty.
    EXPECT_EQ(texts.GetText(5), "");
}

TEST_F(LanguageSwitchTest, BeforeSwitchRunsOnlyWhenTheLanguageChanges)
{
    // Of the three calls only the first counts: the second asks for the current language and the
    // third for one without a file, and both are refused before the callback runs.
    int closed = 0;
    texts.SetBeforeSwitch([&closed] { ++closed; });
    WriteLanguage(0, Standard({{1, "zero"}}));
    ASSERT_TRUE(texts.Switch(0, false));
    EXPECT_FALSE(texts.Switch(0, false));
    EXPECT_FALSE(texts.Switch(7, false));
    EXPECT_EQ(closed, 1);
}

TEST_F(LanguageSwitchTest, ReadersOnOtherThreadsSeeOneLanguageOrTheOther)
{
    LanguageFile::Entries zero;
    LanguageFile::Entries one;
    // Every id exists in both languages, so an empty text can only come from a reader that caught
    // the tables half exchanged.
    for (uint32_t id = 0; id < 200; ++id) {
        zero.emplace_back(id, "zero");
        one.emplace_back(id, "one");
    }
    WriteLanguage(0, Standard(zero));
    WriteLanguage(1, Standard(one));
    ASSERT_TRUE(texts.Switch(0, false));

    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done.load()) {
            // Steps of 37 touch ids 0, 37, 74, 111, 148 and 185, which spreads the reads over the
            // table and keeps each round short. Each text is judged alone; two reads in one round
            // may come from different languages.
            for (uint32_t id = 0; id < 200; id += 37) {
                const std::string text = texts.GetText(id);
                if (text != "zero" && text != "one") {
                    ++torn;
                }
            }
        }
    });
    // Language 0 is current at the start and even rounds ask for 1, so each call really changes
    // the language and has to return true.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(texts.Switch(static_cast<uint8_t>(i % 2 == 0 ? 1 : 0), false));
    }
    // The flag has to be set before the join, as the reader loops until it sees it.
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

} // namespace
