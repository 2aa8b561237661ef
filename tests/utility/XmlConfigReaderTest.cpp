/*
 * Reads language files through XmlDocument and the XmlConfigReader it holds: file version,
 * keyboard, fonts, print settings and the numbered text sections. All these reads share one
 * position that only moves forward, so the calls must follow the order of the file. The version is
 * read first because it decides whether the keyboard is searched for or defaulted. A failed read
 * returns false and leaves its reason in ErrorText.
 */
#include "utility/XmlConfigReader.h"

#include "tests/fixtures/XmlFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace KTN::Utility;

namespace {

struct SectionRead {
    // A list of pairs rather than a map, so file order and repeated numbers are kept.
    std::vector<std::pair<uint32_t, std::string>> entries;
    // Result of the last call: true if the section ended normally, false if it was missing or an
    // entry failed.
    bool lastResult = false;
};

// Reads a section the way the text tables do: until it ends or an entry fails.
SectionRead ReadSection(XmlConfigReader& reader, unsigned kind) {
    SectionRead read;
    // The bound keeps a reader that never reports an end from hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        uint32_t number = 0;
        std::string text;
        bool ended = false;
        read.lastResult = reader.ReadTypedValue(kind, number, text, ended);
        // Both a normal end and a failure set this flag. Leaving before the append keeps the
        // failed or absent entry out of the list.
        if (ended) {
            break;
        }
        read.entries.emplace_back(number, text);
    }
    return read;
}

XmlDocument LoadedDocument(const std::string& file) {
    XmlDocument document;
    document.Create();
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns a document.
    EXPECT_TRUE(document.Load(XmlFixture(file))) << document.ErrorText();
    return document;
}

} // namespace

TEST(XmlConfigReader, ReadsALanguageFileInOrder) {
    XmlDocument document = LoadedDocument("language_v2_5.xml");
    uint16_t major = 0;
    uint16_t minor = 0;
    ASSERT_TRUE(document.ReadFileVersion(major, minor));
    EXPECT_EQ(major, 2);
    EXPECT_EQ(minor, 5);

    std::string keyboard;
    ASSERT_TRUE(document.ReadSystemKeyboard(keyboard));
    EXPECT_EQ(keyboard, "de_DE");

    struct Font {
        int32_t id = 0;
        std::string name, file;
        int32_t factor = 0;
        bool regular = false, bold = false, italic = false;
    };
    std::vector<Font> fonts;
    Font font;
    // Each call delivers one font through the references and returns false at the end of the list,
    // so the same variable is refilled and copied.
    while (document.ReadFonts(font.id, font.name, font.file, font.factor, font.regular, font.bold, font.italic)) {
        fonts.push_back(font);
    }
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].id, 1);
    EXPECT_EQ(fonts[0].name, "Sans & Serif");
    EXPECT_EQ(fonts[0].file, "sans.ttf");
    EXPECT_EQ(fonts[0].factor, 90);
    EXPECT_TRUE(fonts[0].regular);
    EXPECT_FALSE(fonts[0].bold);
    EXPECT_EQ(fonts[1].id, 2);
    EXPECT_TRUE(fonts[1].bold);
    EXPECT_TRUE(fonts[1].italic); // any non-zero value counts for a font
    // After the end of the list, later calls stay at its end.
    EXPECT_FALSE(document.ReadFonts(font.id, font.name, font.file, font.factor, font.regular, font.bold, font.italic));

    // The starting values all differ from the expected ones, so an output that was not written
    // would show.
    int32_t fontId = -1, size = -1;
    bool bold = false, italic = true;
    ASSERT_TRUE(document.ReadTextPrint(fontId, size, bold, italic));
    EXPECT_EQ(fontId, 2);
    EXPECT_EQ(size, 12);
    EXPECT_TRUE(bold);
    EXPECT_FALSE(italic);

    XmlConfigReader& reader = document.Reader();
    // Sections are read in the order 0 to 3, which is their order in the file; the reader carries
    // on from where the font and print reads stopped.
    const SectionRead standard = ReadSection(reader, 0);
    EXPECT_TRUE(standard.lastResult);
    // Entry 3 has an empty text and still counts as an entry; it does not end the section.
    EXPECT_EQ(standard.entries, (std::vector<std::pair<uint32_t, std::string>>{
                                    {1, "Start"}, {2, "Grüße <aus> \"Zürich\" & mehr"}, {3, ""}}));

    const SectionRead error = ReadSection(reader, 1);
    EXPECT_TRUE(error.lastResult);
    EXPECT_EQ(error.entries,
              (std::vector<std::pair<uint32_t, std::string>>{{10, "Fehler"}, {11, "Zweiter Fehler"}}));

    const SectionRead help = ReadSection(reader, 2);
    // An empty section ends with true, whereas a missing one ends with false.
    EXPECT_TRUE(help.lastResult);
    EXPECT_TRUE(help.entries.empty());

    // Numbers too large for a text id arrive as they are; the catalogue decides.
    const SectionRead system = ReadSection(reader, 3);
    EXPECT_TRUE(system.lastResult);
    ASSERT_EQ(system.entries.size(), 3u);
    EXPECT_EQ(system.entries[0], (std::pair<uint32_t, std::string>{0, "Can't find or read from file '%1' !"}));
    EXPECT_EQ(system.entries[1].first, 0xFFFFFFFFu);
    // The same number as the entry before: repeated numbers are both delivered.
    EXPECT_EQ(system.entries[2].first, 0xFFFFFFFFu);
}

TEST(XmlConfigReader, SearchesOnlyMoveForward) {
    XmlDocument document = LoadedDocument("language_v2_5.xml");
    XmlConfigReader& reader = document.Reader();
    // The system section comes last; once there, the earlier ones cannot be found.
    EXPECT_EQ(ReadSection(reader, 3).entries.size(), 3u);
    const SectionRead standard = ReadSection(reader, 0);
    // The search for the earlier section runs to the end of the file and fails, which ends the
    // read without entries.
    EXPECT_FALSE(standard.lastResult);
    EXPECT_EQ(reader.ErrorText(), "element 'standard' not found");
}

TEST(XmlConfigReader, OldFilesUseTheDefaultKeyboardAndPresetSizeFactor) {
    XmlDocument document = LoadedDocument("language_v1_0.xml");
    uint16_t major = 0;
    // Starts at 9 so that the expected 0 must have been written by the call.
    uint16_t minor = 9;
    ASSERT_TRUE(document.ReadFileVersion(major, minor));
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
    std::string keyboard = "x";
    EXPECT_TRUE(document.ReadSystemKeyboard(keyboard));
    // The call succeeds and replaces the old content with the default.
    EXPECT_EQ(keyboard, "de_CH");

    int32_t id = 0, factor = 0;
    std::string name, file;
    bool regular = false, bold = false, italic = false;
    // Fonts written with separate end tags: both are read.
    ASSERT_TRUE(document.ReadFonts(id, name, file, factor, regular, bold, italic));
    EXPECT_EQ(id, 7);
    // The variable was 0 before the call, so the 100 was set by ReadFonts.
    EXPECT_EQ(factor, 100);
    EXPECT_TRUE(italic);
    ASSERT_TRUE(document.ReadFonts(id, name, file, factor, regular, bold, italic));
    EXPECT_EQ(name, "Older");
    EXPECT_FALSE(document.ReadFonts(id, name, file, factor, regular, bold, italic));

    EXPECT_EQ(ReadSection(document.Reader(), 0).entries,
              (std::vector<std::pair<uint32_t, std::string>>{{5, "Alt"}}));
}

TEST(XmlConfigReader, FileVersionRules) {
    {
        XmlDocument document = LoadedDocument("version_three_attributes.xml");
        uint16_t major = 0, minor = 0;
        EXPECT_FALSE(document.ReadFileVersion(major, minor));
        EXPECT_EQ(document.ErrorText(), "'fileversion' must have exactly the attributes 'major' and 'minor'");
    }
    {
        // "minor" before "major": read, but both stay 0; so the keyboard is the default.
        XmlDocument document = LoadedDocument("version_minor_first.xml");
        // Starting at 7 shows that the call sets both numbers to 0 and does not leave them
        // untouched.
        uint16_t major = 7, minor = 7;
        EXPECT_TRUE(document.ReadFileVersion(major, minor));
        EXPECT_EQ(major, 0);
        EXPECT_EQ(minor, 0);
        std::string keyboard;
        EXPECT_TRUE(document.ReadSystemKeyboard(keyboard));
        EXPECT_EQ(keyboard, "de_CH");
    }
}

TEST(XmlConfigReader, MalformedEntriesEndTheSection) {
    {
        XmlDocument document = LoadedDocument("entry_wrong_name.xml");
        const SectionRead error = ReadSection(document.Reader(), 1);
        EXPECT_FALSE(error.lastResult);
        // The entry read before the bad one is kept; only the rest of the section is lost.
        EXPECT_EQ(error.entries, (std::vector<std::pair<uint32_t, std::string>>{{1, "one"}}));
        EXPECT_EQ(document.ErrorText(), "'x' is not a text entry");
    }
    {
        XmlDocument document = LoadedDocument("entry_plain_text.xml");
        const SectionRead standard = ReadSection(document.Reader(), 0);
        EXPECT_FALSE(standard.lastResult);
        EXPECT_TRUE(standard.entries.empty());
        // An entry's text must be a character data section; plain text between the tags fails, and
        // the message names the entry's number.
        EXPECT_EQ(document.ErrorText(), "text entry 1 has no character data section");
    }
}

TEST(XmlConfigReader, UnknownKindAndMissingSectionFail) {
    XmlDocument document = LoadedDocument("language_v1_0.xml");
    uint32_t number = 0;
    std::string text;
    bool ended = false;
    // The valid kinds are 0 to 3. An unknown kind also reports an end, so a loop like ReadSection
    // stops instead of asking again.
    EXPECT_FALSE(document.Reader().ReadTypedValue(4, number, text, ended));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(document.Reader().ReadTypedValue(3, number, text, ended));
    EXPECT_TRUE(ended);
    EXPECT_EQ(document.ErrorText(), "element 'system' not found");
}

TEST(XmlConfigReader, DocumentWithoutAFileFailsEveryRead) {
    XmlDocument document;
    uint16_t major = 0, minor = 0;
    // Reading before Create fails with false.
    EXPECT_FALSE(document.ReadFileVersion(major, minor));
    document.Create();
    EXPECT_FALSE(document.Load(XmlFixture("malformed/truncated_in_tag.xml")));
    EXPECT_NE(document.ErrorText().find("line 3: "), std::string::npos) << document.ErrorText();
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with the path and the line.
    EXPECT_EQ(document.UnreadableFileText().rfind(XmlFixture("malformed/truncated_in_tag.xml") + " (line 3: ", 0), 0u);
    EXPECT_FALSE(document.ReadFileVersion(major, minor));
    // Without a version the file counts as old: the default keyboard, without a search.
    std::string keyboard;
    EXPECT_TRUE(document.ReadSystemKeyboard(keyboard));
    EXPECT_EQ(keyboard, "de_CH");
    document.Release();
    EXPECT_FALSE(document.IsCreated());
}

TEST(XmlConfigReader, Utf8ByteOrderMarkIsSkipped) {
    XmlDocument document = LoadedDocument("language_utf8_bom.xml");
    uint16_t major = 0, minor = 0;
    ASSERT_TRUE(document.ReadFileVersion(major, minor));
    EXPECT_EQ(minor, 6);
    std::string keyboard;
    ASSERT_TRUE(document.ReadSystemKeyboard(keyboard));
    EXPECT_EQ(keyboard, "fr_CH");
    // The text follows in the same bytes as in the file: two letters of two bytes each around a t.
    EXPECT_EQ(ReadSection(document.Reader(), 0).entries,
              (std::vector<std::pair<uint32_t, std::string>>{{1, "\xC3\xA9t\xC3\xA9"}}));
}
