/*
 * Exercises a reader that walks forward through an XML file of key texts, each call handing out
 * the next matching element through reference parameters. Open has to accept the file and its
 * version before anything can be read. A refused file leaves an error text and a closed reader
 * that can be opened again.
 */
#include "utility/KeyTextXmlReader.h"

#include "tests/fixtures/XmlFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace KTN::Utility;

namespace {

struct KeyEntry {
    int32_t id;
    std::string k200, k201, k202, k203;
    bool operator==(const KeyEntry&) const = default;
};

} // namespace

TEST(KeyTextXmlReader, ReadsDataAndKeyEntries) {
    std::unique_ptr<KeyTextXmlReader> reader = KeyTextXmlReader::Create();
    ASSERT_TRUE(reader->Open(XmlFixture("syskeytext.xml"))) << reader->ErrorText();
    // A second Open on an open reader is refused but does not disturb the first: the reads below
    // still start at the first entry.
    EXPECT_FALSE(reader->Open(XmlFixture("syskeytext.xml")));

    int32_t id = 0;
    std::string text;
    ASSERT_TRUE(reader->ReadData(id, text));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(text, "Enter");
    ASSERT_TRUE(reader->ReadData(id, text));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(text, "Abbruch \"Esc\"");
    EXPECT_FALSE(reader->ReadData(id, text));

    // Takes the pointer by reference and leaves it null.
    KeyTextXmlReader::Release(reader);
    EXPECT_EQ(reader, nullptr);
}

TEST(KeyTextXmlReader, KeyEntriesNeedTheirFiveAttributesFirst) {
    std::unique_ptr<KeyTextXmlReader> reader = KeyTextXmlReader::Create();
    ASSERT_TRUE(reader->Open(XmlFixture("syskeytext.xml")));
    std::vector<KeyEntry> keys;
    std::vector<bool> results;
    for (int i = 0; i < 6; ++i) {
        // The old values show what a call overwrites.
        KeyEntry key{-1, "old", "old", "old", "old"};
        results.push_back(reader->ReadKeyEntry("key", key.id, key.k200, key.k201, key.k202, key.k203));
        keys.push_back(key);
    }
    // The last two calls fail differently. The fifth did reach an entry, as id 201 and "2" below
    // show, so outputs may be partly filled after false; the sixth finds no element at all.
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, false, false}));
    EXPECT_EQ(keys[0], (KeyEntry{100, "a", "A", "ä", "Ä"}));
    EXPECT_EQ(keys[1], (KeyEntry{101, "b", "B", "", ""}));
    EXPECT_EQ(keys[2], (KeyEntry{102, "c", "C", "", ""})); // any order of the five
    EXPECT_EQ(keys[3], (KeyEntry{200, "1", "!", "", ""}));
    EXPECT_EQ(keys[4], (KeyEntry{201, "2", "", "", ""})); // texts start empty
    EXPECT_EQ(reader->ErrorText(), "no further 'key' element");
}

TEST(KeyTextXmlReader, RefusesBadFilesAndStaysClosed) {
    std::unique_ptr<KeyTextXmlReader> reader = KeyTextXmlReader::Create();
    EXPECT_FALSE(reader->Open(XmlFixture("syskeytext_major0.xml")));
    EXPECT_EQ(reader->ErrorText(), "'" + XmlFixture("syskeytext_major0.xml") + "': file version 0.3 is not valid");
    EXPECT_FALSE(reader->IsOpen());

    EXPECT_FALSE(reader->Open(XmlFixture("malformed/attribute_without_value.xml")));
    EXPECT_NE(reader->ErrorText().find("line 2: "), std::string::npos) << reader->ErrorText();
    // rfind from position 0 that returns 0 is a starts-with check; the rest of the message stays
    // open.
    EXPECT_EQ(reader->UnreadableFileText().rfind(XmlFixture("malformed/attribute_without_value.xml") + " (line 2: ", 0),
              0u);
    EXPECT_FALSE(reader->Open(XmlFixture("syskeytext_no_version.xml")));
    EXPECT_NE(reader->ErrorText().find("element 'fileversion' not found"), std::string::npos) << reader->ErrorText();

    int32_t id = 0;
    std::string text;
    EXPECT_FALSE(reader->ReadData(id, text));

    // A failed open leaves the reader free for the next one.
    EXPECT_TRUE(reader->Open(XmlFixture("syskeytext.xml")));
    reader->Close();
    EXPECT_FALSE(reader->IsOpen());
}
