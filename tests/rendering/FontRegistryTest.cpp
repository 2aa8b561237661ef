// The font registry: the language file's fonts, size factors and the size cap, the styles a font
// file carries itself, shared faces, and requests for fonts nobody defined.

#include "rendering/DefaultResources.h"
#include "rendering/FontRegistry.h"
#include "tests/fixtures/files/MessageRecorder.h"
#include "tests/rendering/RenderingFixture.h"
#include "tools/projectwriter/ProjectFolder.h"
#include "utility/SystemMessageTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using ProjectWriter::FontDefinition;
using Rnd::FontRegistry;
using Rnd::FontRequest;

// Reads the built-in font source whole, as raw bytes. A file that cannot be opened gives an empty
// vector and no error here, so a wrong path shows up later, as a font the kit cannot load.
std::vector<uint8_t> SansData()
{
    std::ifstream in(Rnd::DefaultResources::FontSourcePath(), std::ios::binary);
    // The default-constructed iterator is the end mark. The braces still pick the vector's range
    // constructor, because stream iterators do not convert to uint8_t elements.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The kit's handlers are singletons shared by the whole test program, so the fixture resets them
// both before and after a test; fonts of one test would otherwise answer requests of the next.
class FontRegistryTest : public testing::Test {
protected:
    FontRegistryTest()
    {
        RenderingTest::ResetKit();
        // The font files the language file names, found as built-in data of the same names.
        const std::vector<uint8_t> sans = SansData();
        // All four names share the same bytes. The tests therefore tell fonts apart by kit id,
        // size, style and path, not by their glyphs.
        CGUIResourceFileHandler::GetInstance().SetResourceData(
            {{"Plain.ttf", sans}, {"BoldFile.ttf", sans}, {"Other.ttf", sans}, {"Arial.ttf", sans}});
    }
    ~FontRegistryTest() override { RenderingTest::ResetKit(); }

    // Writes a language file with the given fonts and print font, and returns its path for Load.
    // The name is fixed, so a second call in one test replaces the first file.
    std::string WriteLanguage(const std::vector<FontDefinition>& fonts, int32_t printFont = 0, int32_t printSize = 12)
    {
        ProjectWriter::LanguageFonts part;
        part.printFontId = printFont;
        part.printSize = printSize;
        part.fonts = fonts;
        const std::string path = (project.dir.Path() / "texts_00.xml").string();
        // The stream is a temporary that closes at the end of this statement. The text is thus
        // flushed to disk before the caller loads the path.
        std::ofstream(path) << ProjectWriter::ProjectFolder::LanguageFileText("Test", {{1, "x"}}, part);
        return path;
    }

    static int32_t KitSize(uint32_t id)
    {
        return CGUIResourceManager::GetInstance().GetFontSize(static_cast<FontResource_t>(id));
    }
    // Returns the style the kit holds for a font id. A missing font answers 0xFFFFFFFF, because 0
    // is a real style, the plain one.
    static uint32_t KitStyle(uint32_t id)
    {
        const auto* font = CGUIResourceManager::GetInstance().GetFont(static_cast<FontResource_t>(id));
        return font ? font->style : 0xFFFFFFFFu;
    }

    // Members outlive the destructor's body, so the project still exists while the kit is reset.
    RenderingTest::ProjectWorld project;
};

// The number after the file name is the size factor in percent. Of the three flags, the second
// marks a file that is bold already, as entry 3 is; a bold request for it then needs no synthetic
// bold.
const std::vector<FontDefinition> kFonts{
    {0, "Plain", "Plain.ttf", 150, true, false, false},
    {1, "Half", "Plain.ttf", 50, true, false, false},
    {2, "Double", "Plain.ttf", 200, true, false, false},
    {3, "Heavy", "BoldFile.ttf", 100, false, true, false},
};

TEST_F(FontRegistryTest, SizeFactorsAndTheSizeCap)
{
    // One request with its expected outcome: the registry is built with or without the cap, and
    // kitSize is what the kit must hold after factor and cap.
    struct Case {
        bool cap;
        uint32_t index;
        uint16_t size;
        int32_t kitSize;
    };
    // The factor applies first, the cap after it. Size 20 at 150 % gives 30 and at 50 % gives 10.
    // Size 100 at 200 % gives 200, which the cap lowers to 160, while 80 at 200 % lands exactly on
    // 160. The last case shows that the cap leaves a small size alone.
    for (const Case c : {Case{false, 0, 20, 30}, Case{false, 1, 20, 10}, Case{true, 2, 100, 160},
                         Case{false, 2, 100, 200}, Case{true, 2, 80, 160}, Case{true, 0, 20, 30}}) {
        SCOPED_TRACE(testing::Message() << "cap " << c.cap << " index " << c.index << " size " << c.size);
        // The cap is fixed at construction, so each case needs a registry of its own.
        FontRegistry registry(project.root.get(), c.cap);
        ASSERT_TRUE(registry.Load(WriteLanguage(kFonts)));
        // The request's fields are font index, italic, bold, third style and size, in that order:
        // italic comes before bold, which is easy to swap.
        const uint32_t id = registry.GetFontId(FontRequest{c.index, 0, 0, 0, c.size});
        EXPECT_EQ(KitSize(id), c.kitSize);
        EXPECT_EQ(registry.GetFontInfo(id).size, c.size) << "the info keeps the requested size";
    }
}

TEST_F(FontRegistryTest, StylesTheFontFileCarriesAreDropped)
{
    FontRegistry registry(project.root.get(), false);
    ASSERT_TRUE(registry.Load(WriteLanguage(kFonts)));
    const uint32_t plain = registry.GetFontId(FontRequest{3, 0, 0, 0, 20});
    // A bold file asked for bold and italic: bold goes, italic stays (kit style 1).
    const uint32_t boldItalic = registry.GetFontId(FontRequest{3, 1, 1, 0, 20});
    EXPECT_EQ(KitStyle(boldItalic), 1u);
    // Italic survives the drop, so this must be another kit font than the plain one of the same
    // size.
    EXPECT_NE(boldItalic, plain);
    const FontRequest info = registry.GetFontInfo(boldItalic);
    EXPECT_EQ(info.fontIndex, 3u);
    EXPECT_EQ(info.bold, 1) << "the info keeps the request's style bytes";
    EXPECT_EQ(info.italic, 1);
    // Bold only: the plain font of that size.
    EXPECT_EQ(registry.GetFontId(FontRequest{3, 0, 1, 0, 20}), plain);
    EXPECT_EQ(KitStyle(plain), 0u);
    // A regular file asked for bold: synthetic bold (kit style 4); the third flag alone: 2.
    EXPECT_EQ(KitStyle(registry.GetFontId(FontRequest{0, 0, 1, 0, 20})), 4u);
    EXPECT_EQ(KitStyle(registry.GetFontId(FontRequest{0, 0, 0, 1, 20})), 2u);
}

// Two families with one face name share a kit font once their scaled sizes agree, and the kit font
// is reported under the lower index.
TEST_F(FontRegistryTest, EqualFaceNamesShareTheLowerFamily)
{
    FontRegistry registry(project.root.get(), false);
    ASSERT_TRUE(registry.Load(WriteLanguage({{4, "Shared", "Plain.ttf", 100, true, false, false},
                                             {6, "Shared", "Other.ttf", 200, true, false, false}})));
    // Both requests come to kit size 20: size 20 at family 4's 100 %, and size 10 at family 6's
    // own 200 %. Sharing the face does not make family 6 take over the other factor.
    const uint32_t a = registry.GetFontId(FontRequest{4, 0, 0, 0, 20});
    const uint32_t b = registry.GetFontId(FontRequest{6, 0, 0, 0, 10});
    EXPECT_EQ(a, b);
    EXPECT_EQ(registry.GetFontInfo(b).fontIndex, 4u);
    EXPECT_EQ(registry.FindFontFileA(6), "Other.ttf") << "the family itself stays as read";
}

TEST_F(FontRegistryTest, UndefinedFontIndexAnswersTheBuiltInFont)
{
    FontRegistry registry(project.root.get(), false);
    // Before any load the table is empty, the default request included.
    EXPECT_EQ(registry.GetDefaultFontId(), static_cast<uint32_t>(FontRegistry::kDefaultKitFont));
    EXPECT_EQ(registry.GetFontId(FontRequest{0, 0, 0, 0, 12}), static_cast<uint32_t>(FontRegistry::kDefaultKitFont));

    ASSERT_TRUE(registry.Load(WriteLanguage(kFonts)));
    // The highest index in kFonts is 3, yet the table holds ten places. Indices 0 to 9 therefore
    // lie inside it, and 10 is the first one outside.
    EXPECT_EQ(registry.IndexCount(), 10u) << "the table grows by ten";
    EXPECT_EQ(registry.GetFontId(FontRequest{10, 0, 0, 0, 12}), static_cast<uint32_t>(FontRegistry::kDefaultKitFont));
    // The largest possible index must be refused as well; a check that added one to it would wrap
    // round to 0.
    EXPECT_EQ(registry.GetFontId(FontRequest{0xFFFFFFFFu, 0, 0, 0, 12}),
              static_cast<uint32_t>(FontRegistry::kDefaultKitFont));
    // An index inside the table that no font defined: family 0 at 100 %.
    EXPECT_EQ(KitSize(registry.GetFontId(FontRequest{7, 0, 0, 0, 12})), 12);
}

TEST_F(FontRegistryTest, PrintFontBecomesTheDefaultRequest)
{
    FontRegistry registry(project.root.get(), false);
    // The print font is index 1 at size 12. The default request takes 12 * 2 = 24, and family 1's
    // 50 % brings the kit size back to 12.
    ASSERT_TRUE(registry.Load(WriteLanguage(kFonts, 1, 12)));
    EXPECT_EQ(registry.GetDefaultRequest().fontIndex, 1u);
    EXPECT_EQ(registry.GetDefaultRequest().size, 24) << "scaled by the printer's factor 2";
    EXPECT_EQ(KitSize(registry.GetDefaultFontId()), 12) << "24 at 50 %";
}

TEST_F(FontRegistryTest, FilesWithoutVersionOrUnreadableKeepTheFonts)
{
    TestSupport::MessageRecorder messages;
    FontRegistry registry(project.root.get(), false);
    ASSERT_TRUE(registry.Load(WriteLanguage(kFonts)));
    const uint32_t before = registry.GetFontId(FontRequest{0, 0, 0, 0, 20});

    // A readable file without a version counts as a successful load that changes nothing: true, no
    // message, and the same kit id as before.
    const std::string noVersion = (project.dir.Path() / "noversion.xml").string();
    std::ofstream(noVersion) << "<?xml version=\"1.0\"?>\n<language>\n  <fonts>\n  </fonts>\n</language>\n";
    EXPECT_TRUE(registry.Load(noVersion));
    EXPECT_EQ(registry.GetFontId(FontRequest{0, 0, 0, 0, 20}), before);
    EXPECT_TRUE(messages.Messages().empty());

    // A missing file fails and is reported once, but the fonts of the last good load stay in use.
    EXPECT_FALSE(registry.Load((project.dir.Path() / "missing.xml").string()));
    EXPECT_EQ(registry.GetFontId(FontRequest{0, 0, 0, 0, 20}), before);
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].id, SystemMessage::Id::FileNotReadable);
}

TEST_F(FontRegistryTest, UnknownFamiliesAndKitFonts)
{
    // Nothing is loaded here, so family 9 is unknown and each lookup gives its fallback value. A
    // kit id the registry never gave out likewise answers a fixed request: font 1, size 12, no
    // styles.
    FontRegistry registry(project.root.get(), false);
    EXPECT_EQ(registry.FindFontFileA(9), "Arial.ttf");
    EXPECT_EQ(registry.FindFontFileB(9), "Arial");
    EXPECT_EQ(registry.FindFontFileC(9), 0);
    EXPECT_EQ(registry.FindFontFileD(9), 0);
    const FontRequest info = registry.GetFontInfo(12345);
    EXPECT_EQ(info.fontIndex, 1u);
    EXPECT_EQ(info.size, 12);
    EXPECT_EQ(info.bold + info.italic + info.thirdStyle, 0);
}

TEST_F(FontRegistryTest, FontFileOutsideTheFontFolderIsNotOpened)
{
    FontRegistry registry(project.root.get(), false);
    // The name climbs out of the font folder. The load still succeeds, and the refusal shows only
    // when the font is asked for: the path then is Arial.ttf inside the folder.
    ASSERT_TRUE(registry.Load(WriteLanguage({{0, "Escape", "../../../outside.ttf", 100, true, false, false}})));
    const auto* font =
        CGUIResourceManager::GetInstance().GetFont(static_cast<FontResource_t>(registry.GetFontId({0, 0, 0, 0, 20})));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->path, project.root->GetProjectDirectory() + "appl/fonts/Arial.ttf");
}

TEST_F(FontRegistryTest, ListedFontFilesAreMatchedExactlyAndForgottenAtALoad)
{
    FontRegistry registry(project.root.get(), false);
    // Listed paths compare by the full string, so neither another letter case nor a shorter name
    // matches. A successful load empties the list, and callers have to add their paths again
    // afterwards.
    registry.AddListedFont("/p/appl/fonts/A.ttf");
    EXPECT_TRUE(registry.IsFontListed("/p/appl/fonts/A.ttf"));
    EXPECT_FALSE(registry.IsFontListed("/p/appl/fonts/a.ttf"));
    EXPECT_FALSE(registry.IsFontListed("/p/appl/fonts/A.tt"));
    ASSERT_TRUE(registry.Load(WriteLanguage(kFonts)));
    EXPECT_FALSE(registry.IsFontListed("/p/appl/fonts/A.ttf"));
}

} // namespace
