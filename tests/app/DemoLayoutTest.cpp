// The generated demo project as an operator reads it, screen by screen and in both languages, its
// keyboards and pop-ups in the folder of system screens each language file names included:
// objects that partly cover each other, texts wider or taller than their object in the font the
// runtime draws them with, and texts left in English in the German language file. Only a whole
// containment (a label on a band, a bar in its tank) counts as meant. The pop-ups keep clear of the
// display's edges where they open, and the gauge's needle keeps clear of its readout.

#include "controls/gauges/GaugeGeometry.h"
#include "controls/gauges/GaugeRecords.h"
#include "platform/kit/EcString.h"
#include "platform/kit/ResourceBytes.h"
#include "platform/kit/gfx/KitFontEngine.h"
#include "shell/ScreenFileLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace DemoLayout {

namespace fs = std::filesystem;

const fs::path& DemoFolder()
{
    static const fs::path folder = fs::path(HMI_BINARY_DIR) / "examples" / "demo" / "project" / "appl";
    return folder;
}

// A file that cannot be opened gives an empty vector. ReadScreen then throws at its first checked
// read, while ReadTexts returns no texts.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian reads: the bytes 34 12 give 0x1234. Each goes through at(), so an offset behind
// the end throws instead of reading foreign memory.
uint32_t U16(const std::vector<uint8_t>& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }
uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
// The cast restores the sign, so 0xFFF6 reads as -10 and an object may start left of or above its
// screen.
int32_t S16(const std::vector<uint8_t>& b, std::size_t at) { return static_cast<int16_t>(U16(b, at)); }

struct Box {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t Width() const { return x2 - x1; }
    int32_t Height() const { return y2 - y1; }
    bool Contains(const Box& o) const { return x1 <= o.x1 && y1 <= o.y1 && o.x2 <= x2 && o.y2 <= y2; }
    // Boxes that only share an edge do not overlap: 0 to 10 and 10 to 20 give 10 - 10 = 0, which
    // is not above zero. Both directions must overlap by at least a pixel.
    bool Overlaps(const Box& o) const
    {
        return std::min(x2, o.x2) - std::max(x1, o.x1) > 0 && std::min(y2, o.y2) - std::max(y1, o.y1) > 0;
    }
    std::string Text() const
    {
        return "(" + std::to_string(x1) + "," + std::to_string(y1) + ")-(" + std::to_string(x2) + "," +
               std::to_string(y2) + ")";
    }
};

// A text the object draws: the text's id and its style's size.
struct Caption {
    uint32_t textId = 0;
    uint32_t size = 0;
    // Set for the pages of a picture-and-text object. CheckTexts then asks for extra room across
    // the width.
    bool framed = false;
};

struct Object {
    uint32_t type = 0;
    uint8_t itemKind = 0;
    Box box;
    // The record's own bytes behind the header.
    std::vector<uint8_t> body;
    std::vector<Caption> captions;
    // Filled only for the two types whose record carries a child count. The checks go down into it
    // by recursion.
    std::vector<Object> children;
};

// Sizes in bytes of the style blocks in a record. ReadObject steps by their sum, 68, so a wrong
// value here makes it read captions from the wrong place.
constexpr std::size_t kTextStyleSize = 32;
constexpr std::size_t kControlStyleSize = 36;
constexpr uint32_t kTextBoxType = 7;
constexpr uint8_t kPictureAndText = 5;

// Decides from the bytes alone whether a text style lies at `at`. An empty result is no error: it
// tells ReadObject that it has walked past the pages into other data.
std::optional<Caption> CaptionAt(const std::vector<uint8_t>& body, std::size_t at, bool framed)
{
    const uint32_t size = U16(body, at + 6);
    // A text style: a font size a panel uses, an alignment code and a zero byte behind it.
    if (size < 6 || size > 64 || body.at(at + 20) > 10 || body.at(at + 21) != 0) {
        return std::nullopt;
    }
    return Caption{U32(body, at), size, framed};
}

// Reads one record with all its children and leaves `at` behind the last of them, where the next
// sibling starts. Callers rely on that to walk the file without an index.
Object ReadObject(const std::vector<uint8_t>& file, std::size_t& at)
{
    namespace L = ObjectHeaderLayout;
    Object object;
    const std::size_t start = at;
    // The length is stored in 16-bit words and includes the header: a stored 50 means 100 bytes.
    // It must cover at least the header, as the body is cut out by plain iterator arithmetic.
    const std::size_t length = 2 * static_cast<std::size_t>(U32(file, start));
    object.type = U16(file, start + L::TypeId.offset);
    object.itemKind = file.at(start + L::ItemKind.offset);
    object.box = {S16(file, start + L::Rect[0].offset), S16(file, start + L::Rect[1].offset),
                  S16(file, start + L::Rect[2].offset), S16(file, start + L::Rect[3].offset)};
    const std::vector<uint8_t> body(file.begin() + static_cast<std::ptrdiff_t>(start + L::kSize),
                                    file.begin() + static_cast<std::ptrdiff_t>(start + length));
    // Moved on before the children are read, as their records follow directly behind this one.
    at = start + length;
    object.body = body;
    if (object.type == kTextBoxType) {
        if (const auto caption = CaptionAt(body, 0, false)) {
            object.captions.push_back(*caption);
        }
    } else if (file.at(start + L::ItemKind.offset) == kPictureAndText) {
        // Pages lie at the end of the record, a picture style and a text style each.
        constexpr std::size_t page = kControlStyleSize + kTextStyleSize;
        // Walks back from the end, as the number of pages is not read from the record. With a body
        // of 150 bytes the text styles are tried at 118 and 50; the 14 bytes left are too few for
        // a page. At most four different captions are kept.
        for (std::size_t end = body.size(); end >= page && object.captions.size() < 4; end -= page) {
            const auto caption = CaptionAt(body, end - kTextStyleSize, true);
            if (!caption) {
                break;
            }
            // A pressed page mostly repeats the released page's text.
            const bool known = std::any_of(object.captions.begin(), object.captions.end(),
                                           [&](const Caption& c) { return c.textId == caption->textId; });
            // Compared by text id alone, so of several pages with the same text the one nearest
            // the record's end gives the size to measure.
            if (!known) {
                object.captions.push_back(*caption);
            }
        }
    }
    // The offset of the child count within the body, which differs between the two container
    // types. Other types have no children, and their bytes there mean something else.
    const std::optional<std::size_t> childCount = object.type == 1020   ? std::optional<std::size_t>(6)
                                                  : object.type == 1024 ? std::optional<std::size_t>(4)
                                                                        : std::nullopt;
    if (childCount) {
        // Each call advances `at` over a whole subtree, so nested containers need no bookkeeping
        // here.
        for (uint32_t i = U16(body, *childCount); i > 0; --i) {
            object.children.push_back(ReadObject(file, at));
        }
    }
    return object;
}

std::vector<Object> ReadScreen(const fs::path& path)
{
    namespace S = ScreenHeaderLayout;
    const std::vector<uint8_t> file = ReadBytes(path);
    std::vector<Object> objects;
    // The objects fill the stretch between these two header offsets. The loop adds top-level
    // objects only, since ReadObject has already consumed their children.
    std::size_t at = U32(file, S::ObjectsOffset.offset);
    const std::size_t end = U32(file, S::NameOffset.offset);
    while (at < end) {
        objects.push_back(ReadObject(file, at));
    }
    return objects;
}

std::map<std::string, std::vector<Object>> ReadScreens(const fs::path& folder)
{
    std::map<std::string, std::vector<Object>> screens;
    // Does not go into subfolders, so the system screens below the folder stay apart from the
    // project's own. The key is the file name without its extension: Users.scr becomes "Users".
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".scr") {
            screens[entry.path().stem().string()] = ReadScreen(entry.path());
        }
    }
    return screens;
}

std::string ReadFileText(const fs::path& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// The folder of system screens a language file names.
std::string SystemFolderOf(const fs::path& languageFile)
{
    static const std::regex keyboard(R"re(<systemkeyboard path="([^"]*)"/>)re");
    const std::string file = ReadFileText(languageFile);
    std::smatch found;
    // Empty when the file names no folder or cannot be read. SetUp checks for that before it uses
    // the result as a path.
    return std::regex_search(file, found, keyboard) ? found[1].str() : std::string();
}

std::map<uint32_t, std::string> ReadTexts(const fs::path& path)
{
    const std::string file = ReadFileText(path);
    const std::size_t from = file.find("<standard>");
    const std::size_t to = file.find("</standard>");
    std::map<uint32_t, std::string> texts;
    // Without both marks of the standard section there are no texts, and lookups by id simply find
    // nothing.
    if (from == std::string::npos || to == std::string::npos) {
        return texts;
    }
    const std::string standard = file.substr(from, to - from);
    // The text part matches line breaks too, which a dot would not, and stops at the first closing
    // mark, so one match cannot swallow the following entries. If an id comes twice, the later
    // text wins.
    static const std::regex entry(R"re(<s id="(\d+)"><!\[CDATA\[([\s\S]*?)\]\]></s>)re");
    for (std::sregex_iterator it(standard.begin(), standard.end(), entry), none; it != none; ++it) {
        texts[static_cast<uint32_t>(std::stoul((*it)[1]))] = (*it)[2];
    }
    return texts;
}

// Texts that read the same in German: names, key captions, numbers and units.
bool SameInGerman(const std::string& text)
{
    static const std::set<std::string> words = {"Tanks", "Motor", "English", "Deutsch", "OK", "Start", "Filter",
                                                "Operators",
                                                "Details", "Trends", "Butter", "Pause", "Min", "Max", "Zoom +",
                                                "Zoom -", "bar", "m/min", "Parameter"};
    // The cast is needed because isalpha is undefined for negative values, which the bytes of a
    // UTF-8 character can be where char is signed.
    const auto letters = std::count_if(text.begin(), text.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    // One letter or none leaves nothing to translate, as in "10 %". The two bytes searched for are
    // the degree sign in UTF-8, so temperature units pass as well.
    return letters <= 1 || words.count(text) != 0 || text.find("\xC2\xB0") != std::string::npos;
}

class DemoLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        const fs::path visualisation = DemoFolder() / "mgf" / "Local";
        screens = ReadScreens(visualisation);
        english = ReadTexts(DemoFolder() / "lang" / "Demo_00.xml");
        german = ReadTexts(DemoFolder() / "lang" / "Demo_01.xml");
        const std::string englishFolder = SystemFolderOf(DemoFolder() / "lang" / "Demo_00.xml");
        const std::string germanFolder = SystemFolderOf(DemoFolder() / "lang" / "Demo_01.xml");
        // An empty name must stop the test here: appended to the path it would give the folder of
        // ordinary screens, and those would be checked as if they were the keyboards.
        ASSERT_FALSE(englishFolder.empty());
        ASSERT_FALSE(germanFolder.empty());
        englishSystem = ReadScreens(visualisation / englishFolder);
        germanSystem = ReadScreens(visualisation / germanFolder);
        ASSERT_GT(englishSystem.count("TextKeyboard"), 0u) << "the keyboards lie in " << englishFolder;
        std::string reason;
        font = ResourceBytes::MapFile((DemoFolder() / "fonts" / "DejaVuSans.ttf").string(), reason);
        ASSERT_TRUE(font) << reason;
        // Guards against an empty pass: the checks loop over what was read and would report
        // nothing if no screens were there.
        ASSERT_GT(screens.size(), 10u) << "the demo project is generated with the runtime";
    }

    // Width and height in pixels of the text in the runtime's font at the size.
    std::pair<int32_t, int32_t> Measure(const std::string& text, uint32_t size)
    {
        KitFontEngine& engine = KitFontEngine::GetInstance();
        KitFontEngine::Face* face = engine.GetFace("DejaVuSans.ttf", font, static_cast<int32_t>(size), false, false);
        EXPECT_NE(face, nullptr);
        // The expectation above only records the failure, as a fatal assertion cannot be used in a
        // function that returns a value. The null face must therefore be caught before it is
        // measured.
        if (face == nullptr) {
            return {0, 0};
        }
        int64_t widest = 0;
        int32_t lines = 0;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line); ++lines) {
            widest = std::max(widest, engine.MeasureWidth(face, EcString::FromUtf8(line).GetCodePoints()));
        }
        const KitFontEngine::Metrics metrics = engine.GetMetrics(face);
        // The engine measures in 64ths of a pixel, and adding 63 rounds up: 640 gives 10 px, 641
        // gives 11. The height is one line's ascent and descent plus a line height for each
        // further line, so an empty text still counts as one line.
        return {static_cast<int32_t>((widest + 63) / 64),
                static_cast<int32_t>((static_cast<int64_t>(std::max(lines, 1) - 1) * metrics.lineHeight +
                                      metrics.ascent + metrics.descent + 63) / 64)};
    }

    void CheckOverlaps(const std::string& screen, const std::vector<Object>& siblings)
    {
        // Takes each pair of siblings once. Children are compared with each other in the
        // recursion, not with their parent or with objects of another level.
        for (std::size_t i = 0; i < siblings.size(); ++i) {
            for (std::size_t j = i + 1; j < siblings.size(); ++j) {
                const Box& a = siblings[i].box;
                const Box& b = siblings[j].box;
                // (0,0)-(100,40) and (90,10)-(150,30) share a strip 10 px wide and neither holds
                // the other, so they fail. Two equal boxes contain each other and pass.
                EXPECT_FALSE(a.Overlaps(b) && !a.Contains(b) && !b.Contains(a))
                    << screen << ": object " << i << " (type " << siblings[i].type << ") " << a.Text()
                    << " and object " << j << " (type " << siblings[j].type << ") " << b.Text() << " overlap";
            }
            CheckOverlaps(screen, siblings[i].children);
        }
    }

    void CheckTexts(const std::string& screen, const std::vector<Object>& objects,
                    const std::map<uint32_t, std::string>& texts, const std::string& language)
    {
        for (const Object& object : objects) {
            for (const Caption& caption : object.captions) {
                const auto text = texts.find(caption.textId);
                // A missing or empty text draws nothing that could be too large. A missing
                // translation is reported by CheckGerman instead.
                if (text == texts.end() || text->second.empty()) {
                    continue;
                }
                // A framed caption keeps clear of its object's 3D edges.
                const int32_t margin = caption.framed ? 12 : 0;
                const auto [width, height] = Measure(text->second, caption.size);
                // The margin applies to the width only: in a framed object 100 px wide, a text of
                // 88 px passes and one of 89 px fails.
                EXPECT_LE(width + margin, object.box.Width())
                    << screen << " (" << language << "): \"" << text->second << "\" is " << width
                    << " px wide at size " << caption.size << ", its object " << object.box.Text();
                EXPECT_LE(height, object.box.Height())
                    << screen << " (" << language << "): \"" << text->second << "\" is " << height
                    << " px high at size " << caption.size << ", its object " << object.box.Text();
            }
            CheckTexts(screen, object.children, texts, language);
        }
    }

    void CheckGerman(const std::string& screen, const std::vector<Object>& objects)
    {
        for (const Object& object : objects) {
            for (const Caption& caption : object.captions) {
                const auto text = english.find(caption.textId);
                // The English text decides whether a translation is due. A new word that reads the
                // same in both languages must be added to SameInGerman, or the expectation below
                // fails for it.
                if (text == english.end() || SameInGerman(text->second)) {
                    continue;
                }
                const auto translated = german.find(caption.textId);
                EXPECT_TRUE(translated != german.end() && translated->second != text->second)
                    << screen << ": \"" << text->second << "\" (text " << caption.textId << ") has no German text";
            }
            CheckGerman(screen, object.children);
        }
    }

    std::map<std::string, std::vector<Object>> screens;
    // The keyboards and pop-ups each language shows.
    std::map<std::string, std::vector<Object>> englishSystem;
    // Held apart from the English set because each language file names its own folder, so the same
    // screen name can stand in both maps with different objects.
    std::map<std::string, std::vector<Object>> germanSystem;
    std::map<uint32_t, std::string> english;
    std::map<uint32_t, std::string> german;
    // Mapped once in SetUp and handed to the font engine at each measurement.
    std::shared_ptr<const ResourceBytes> font;
};

TEST_F(DemoLayoutTest, NoTwoObjectsOfAScreenPartlyCoverEachOther)
{
    for (const auto* folder : {&screens, &englishSystem, &germanSystem}) {
        for (const auto& [name, objects] : *folder) {
            CheckOverlaps(name, objects);
        }
    }
}

TEST_F(DemoLayoutTest, EveryTextFitsItsObjectInBothLanguages)
{
    for (const auto& [name, objects] : screens) {
        CheckTexts(name, objects, english, "English");
        CheckTexts(name, objects, german, "German");
    }
    // A system screen is measured only with the texts of its own language, while the screens above
    // serve both languages and are measured twice.
    for (const auto& [name, objects] : englishSystem) {
        CheckTexts(name, objects, english, "English");
    }
    for (const auto& [name, objects] : germanSystem) {
        CheckTexts(name, objects, german, "German");
    }
}

TEST_F(DemoLayoutTest, EveryTextOfTheScreensHasItsGermanText)
{
    // The English system screens are left out: they are the ones the English language file names,
    // so their texts need no German counterpart.
    for (const auto* folder : {&screens, &germanSystem}) {
        for (const auto& [name, objects] : *folder) {
            CheckGerman(name, objects);
        }
    }
}

// Where the runtime opens a pop-up that has no placement of its own: beside the key that opens it
// (right of it, else left, else below, else above), level with the key's start where it fits, else
// with its end, else at the display's edge.
Box PlacedBeside(const Box& key, int32_t width, int32_t height, int32_t displayWidth, int32_t displayHeight)
{
    // Places the pop-up along one axis. For a key from 400 to 440, a size of 200 and room for 480,
    // 600 is too far, so it ends with the key and starts at 240. If neither way fits, it goes to
    // the edge on the key's side: size 400 at a key from 340 to 380 starts at 80.
    const auto along = [](int32_t start, int32_t end, int32_t size, int32_t room) {
        if (start + size < room) {
            return start;
        }
        return end - size >= 0 ? end - size : (start > room - end ? room - size : 0);
    };
    int32_t x = 0;
    int32_t y = 0;
    // Reaching the display's edge exactly counts as not fitting here. With a key from 600 to 700
    // and a width of 200, 900 is beyond 800, so the pop-up goes left, to 400.
    if (key.x2 + width < displayWidth) {
        x = key.x2;
        y = along(key.y1, key.y2, height, displayHeight);
    } else if (key.x1 - width >= 0) {
        x = key.x1 - width;
        y = along(key.y1, key.y2, height, displayHeight);
    } else if (key.y2 + height < displayHeight) {
        y = key.y2;
        x = along(key.x1, key.x2, width, displayWidth);
    } else {
        // The last resort is taken without a check, so y can come out negative. The caller's
        // margin test then reports it.
        y = key.y1 - height;
        x = along(key.x1, key.x2, width, displayWidth);
    }
    return {x, y, x + width, y + height};
}

Box Extent(const std::vector<Object>& objects)
{
    // Starts from the first object's box, not from an empty one, which would pull the origin into
    // the extent. An empty screen throws here.
    Box all = objects.at(0).box;
    for (const Object& object : objects) {
        all = {std::min(all.x1, object.box.x1), std::min(all.y1, object.box.y1), std::max(all.x2, object.box.x2),
               std::max(all.y2, object.box.y2)};
    }
    return all;
}

constexpr uint32_t kButtonType = 2000;
// Must match the display the demo is laid out for, as both the placement and the margins are
// worked out from it.
constexpr int32_t kDisplayWidth = 800, kDisplayHeight = 480;

TEST_F(DemoLayoutTest, TheUserPopUpsOpenClearOfTheDisplaysEdges)
{
    // The keys of the Users screen and the pop-ups of the user functions they run.
    const std::map<uint32_t, std::string> popups = {{0x0502, "ChangePassword"}, {0x0507, "Login"}};
    constexpr int32_t kMargin = 8;
    int checked = 0;
    for (const Object& key : screens.at("Users")) {
        // The function number is the first word of a button's body. The type is tested first
        // because the same bytes mean something else in other objects.
        const auto popup = key.type == kButtonType ? popups.find(U16(key.body, 0)) : popups.end();
        if (popup == popups.end()) {
            continue;
        }
        for (const auto* folder : {&englishSystem, &germanSystem}) {
            const Box size = Extent(folder->at(popup->second));
            const Box placed = PlacedBeside(key.box, size.Width(), size.Height(), kDisplayWidth, kDisplayHeight);
            // With the margin of 8 the pop-up must lie within 8 to 792 across and 8 to 472 down.
            EXPECT_TRUE(placed.x1 >= kMargin && placed.y1 >= kMargin && placed.x2 <= kDisplayWidth - kMargin &&
                        placed.y2 <= kDisplayHeight - kMargin)
                << popup->second << " opens at " << placed.Text() << " beside its key " << key.box.Text();
            ++checked;
        }
    }
    // Two pop-ups in two languages. A key that is missing, doubled or given another function
    // changes the count, so the loop cannot pass by checking nothing.
    EXPECT_EQ(checked, 4) << "both pop-ups in both languages";
}

constexpr uint32_t kGaugeType = 1017;

// The needle of every gauge, at every angle of its sweep and with its tail, keeps clear of the
// readout box below its hub, sized for the widest reading of the demo's pressure ("10.0 bar").
TEST_F(DemoLayoutTest, NoGaugeNeedleCrossesItsReadout)
{
    int gauges = 0;
    for (const auto& [name, objects] : screens) {
        for (const Object& object : objects) {
            if (object.type != kGaugeType) {
                continue;
            }
            ++gauges;
            const GaugeRecord gauge = GaugeRecord::Decode(object.itemKind, object.body);
            ASSERT_TRUE(gauge.readoutShown) << name;
            GaugeMath::Angles angles;
            ASSERT_TRUE(angles.Set(gauge.startAngle, gauge.sweep, gauge.direction)) << name;
            const auto [width, height] = Measure("10.0 bar", gauge.style2.font.size);
            // The box with a pixel of air around its text, relative to the hub's centre.
            constexpr int32_t kOne = GaugeMath::kOne;
            int32_t x = 0;
            int32_t y = 0;
            // Works in fixed point with the hub's centre at 0, 0, so the position comes back
            // relative to the hub. The 2 added to each size is the pixel of air on either side.
            GaugeMath::ReadoutPosition(gauge.readoutPosition, 0, 0, (width + 2) * kOne, (height + 2) * kOne,
                                       gauge.hubDiameter / 2 * kOne, x, y);
            const double left = x / 65536.0, top = y / 65536.0;
            const double right = left + width + 2, bottom = top + height + 2;
            // Half the shorter side is taken as the needle's length: a gauge of 200 by 160 gives
            // 80.
            const double reach = std::min(object.box.Width(), object.box.Height()) / 2.0;
            const double halfWidth = gauge.needleWidth / 2.0;
            const double start = angles.start.radians / 65536.0;
            const double sweep = angles.sweepRadians / 65536.0;
            // A step of 0.005 radians moves the tip of an 80 px needle by 0.4 px, so no pixel of
            // the box can slip between two positions.
            for (double a = start; a <= start + sweep; a += 0.005) {
                // The needle from the hub outwards, its tail the other way.
                for (double r = -reach * gauge.tailPercent / 100.0; r <= reach; r += 1.0) {
                    const double px = r * std::cos(a);
                    // Screen y grows downwards while the angle turns counter-clockwise, hence the
                    // minus.
                    const double py = -r * std::sin(a);
                    // The distance from a point to the box is zero along an axis where the point
                    // lies within its span. With the box's right edge at 30 and its top at 20, the
                    // point (40, 12) gives 10 and 8, about 12.8 px, which clears a needle with a
                    // half width of 3.
                    const double dx = std::max({left - px, 0.0, px - right});
                    const double dy = std::max({top - py, 0.0, py - bottom});
                    // Fatal on purpose of output: the first crossing ends the test, where an
                    // expectation would repeat the message for each further point and angle.
                    ASSERT_GT(std::hypot(dx, dy), halfWidth)
                        << name << ": the needle at " << a * 180 / M_PI << " degrees crosses the readout (" << left
                        << ", " << top << ")-(" << right << ", " << bottom << ") around the hub";
                }
            }
        }
    }
    // Fails if no gauge was found, as the loops above would then have tested nothing.
    EXPECT_GT(gauges, 0);
}

} // namespace DemoLayout
