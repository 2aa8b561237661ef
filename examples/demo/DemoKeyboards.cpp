#include "examples/demo/DemoKeyboards.h"

#include "examples/demo/DemoBitmap.h"
#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ProjectTableSections.h"

#include <array>
#include <memory>
#include <utility>

namespace Demo {

namespace {

// UTF-8 of the German letters of the text keyboard.
#define SHARP_S "\xC3\x9F"
#define SMALL_AE "\xC3\xA4"
#define SMALL_OE "\xC3\xB6"
#define SMALL_UE "\xC3\xBC"
#define CAPITAL_AE "\xC3\x84"
#define CAPITAL_OE "\xC3\x96"
#define CAPITAL_UE "\xC3\x9C"

// The system screens the keyboard table names: a numeric keyboard (its "-" key is the sign), the
// same without the sign key for values that cannot be negative, and the alphanumeric one in its
// two layouts, small letters and capitals, between which its shift key switches. All are
// keyboard screens (kind 6). The numeric keyboard's id is the direct-entry one: the typed text is
// the value, point and all ("12" is 12.0, not 1.2 as in the keyboard whose digits shift in behind
// the decimals); the unsigned one edits whole numbers only, which both kinds take as typed.
constexpr uint16_t kNumericScreen = 65009;
constexpr uint16_t kUnsignedScreen = 65002;
constexpr uint16_t kTextScreen = 65200;
constexpr uint16_t kCapitalsScreen = 65201;
const char* const kTextFile = "TextKeyboard.scr";
const char* const kCapitalsFile = "TextKeyboardCapitals.scr";
const char* const kNumericFile = "NumericKeyboard.scr";
const char* const kUnsignedFile = "UnsignedKeyboard.scr";
// The selection dialog of the printer and file lists: a list to pick from, Cancel and Enter.
constexpr uint16_t kValueListScreen = 65115;
constexpr uint16_t kOverwriteScreen = 65300;
constexpr uint16_t kListArea = 1172;
// The picture under the selection list's rows: image 16 of the project, after the keys' pictures.
constexpr uint16_t kListImage = 16;
const char* const kListImageName = "demo_list_ground.bmp";
constexpr uint8_t kKeyboardKind = 6;

// The keys' special functions.
constexpr uint16_t kTypeCharacter = 0x04AC; // types the character of argument 1
constexpr uint16_t kBackspace = 0x0485;
constexpr uint16_t kClear = 0x0480;
constexpr uint16_t kSign = 0x041C;
constexpr uint16_t kSpace = 0x0420;
constexpr uint16_t kCancel = 0x0484;
constexpr uint16_t kEnter = 0x04AB;  // accepts, then runs the script of argument 1
// The answers to a question: they run the function that asked again, which then goes on or stops.
constexpr uint16_t kAnswerYes = 0x04AF;
constexpr uint16_t kAnswerCancel = 0x048D;
constexpr uint16_t kShift = 0x0482;  // the other layout of the alphanumeric keyboard
constexpr uint16_t kNoScript = 0xFFFF;
constexpr uint16_t kShowMinimum = 1183;
constexpr uint16_t kShowMaximum = 1184;
constexpr uint16_t kShowEntry = 1185; // also moves the keyboard when touched
// The list keys of the selection dialog.
constexpr uint16_t kPreviousRow = 0x0490;
constexpr uint16_t kNextRow = 0x0491;
constexpr uint16_t kPageUp = 0x0492;
constexpr uint16_t kPageDown = 0x0493;

// Texts of the keys: a character's key shows text kCharacterText + its code point, one beyond
// ASCII text kCharacterText + 256 + its code point.
constexpr uint32_t kCharacterText = 1000;
constexpr uint32_t kEnterText = 900;
constexpr uint32_t kCancelText = 901;
constexpr uint32_t kBackspaceText = 902;
constexpr uint32_t kClearText = 903;
constexpr uint32_t kSignText = 904;
constexpr uint32_t kSpaceText = 905;
constexpr uint32_t kMinimumText = 906;
constexpr uint32_t kMaximumText = 907;
constexpr uint32_t kEmptyText = 908;
constexpr uint32_t kUpText = 909;
constexpr uint32_t kDownText = 910;
constexpr uint32_t kPageUpText = 911;
constexpr uint32_t kPageDownText = 912;
constexpr uint32_t kOverwriteText = 915;
constexpr uint32_t kYesText = 916;
constexpr uint32_t kShiftText = 917;

// Header byte 23, bit 5.
constexpr uint8_t kKeepsExtraImage = 0x20;

// Keyboard option bits: bit 0 placed by the alignment below, bit 2 not draggable; bit 3 the
// field shows its text masked.
constexpr uint8_t kPlacedFixed = 0x05;
constexpr uint8_t kMasked = 0x08;
constexpr uint8_t kCentredOnDisplay = 5;

constexpr Colour kKeyText{20, 20, 20, 255};
constexpr Colour kKeyFace{250, 250, 250, 255};
constexpr Colour kPressedText{255, 255, 255, 255};
constexpr Colour kPressedFace{60, 90, 160, 255};
constexpr Colour kEditKeyFace{210, 210, 215, 255};
constexpr Colour kEnterFace{60, 160, 80, 255};
constexpr Colour kCancelFace{190, 60, 50, 255};

struct KeyLook {
    Colour text = kKeyText;
    Colour face = kKeyFace;
    uint16_t size = 20;
};

class KeyboardBuilder {
public:
    KeyboardBuilder(KeyboardParts& parts, int16_t width, int16_t height, const std::string& name) : m_parts(parts)
    {
        m_screen.Settings().kind = kKeyboardKind;
        m_screen.Settings().rect = {0, 0, width, height};
        m_screen.Settings().colour = {225, 228, 235, 255};
        m_screen.SetName(name);
        m_screen.Add(Records::Rectangle({0, 0, width, height}, Shape(3, {40, 60, 110, 255}, {225, 228, 235, 255})));
    }

    void Key(PixelRect rect, uint16_t function, uint32_t argument, uint32_t textId, KeyLook look = {})
    {
        Records::ButtonRecord key;
        key.functionId = function;
        key.argument1 = argument;
        m_screen.Add(Touchable(Records::Button(rect, key, kPictureAndText,
                                               {ButtonPage(textId, look.text, look.face, look.size),
                                                ButtonPage(textId, kPressedText, kPressedFace, look.size)})));
        Allow(function);
    }

    // A key that types its character (UTF-8, one or two bytes), with the character as its caption.
    // The key's argument is the character's bytes, the first in the lowest byte.
    void CharacterKey(PixelRect rect, const std::string& character)
    {
        uint32_t packed = 0;
        for (std::size_t i = character.size(); i > 0; --i) {
            packed = (packed << 8) | static_cast<unsigned char>(character[i - 1]);
        }
        const auto lead = static_cast<uint32_t>(static_cast<unsigned char>(character.front()));
        const uint32_t textId = character.size() == 1
                                    ? kCharacterText + lead
                                    : kCharacterText + 256 + (((lead & 0x1F) << 6) | ((packed >> 8) & 0x3F));
        m_parts.texts[textId] = character;
        Key(rect, kTypeCharacter, packed, textId);
    }

    // A field the keyboard fills: the entry, its minimum or its maximum.
    void Display(PixelRect rect, uint16_t function, uint16_t size)
    {
        Records::ButtonRecord display;
        display.functionId = function;
        ProjectWriter::ItemPage page = FieldPage({0, 0, 0, 255}, {255, 255, 255, 255}, size);
        page.text.colour1 = TextIdBytes(kEmptyText);
        ProjectWriter::ObjectRecord record = Records::Button(rect, display, kTextOnly, {page});
        if (function == kShowEntry) {
            record = Touchable(std::move(record));
            Allow(function);
        }
        // Only a button that keeps an extra image takes the text the keyboard gives it.
        record.Header().objectFlags = static_cast<uint8_t>(record.Header().objectFlags | kKeepsExtraImage);
        m_screen.Add(std::move(record));
    }

    void Text(PixelRect rect, uint32_t textId) { m_screen.Add(Label(rect, 14, textId)); }

    // The dialog's list: its rows take the page's text style, over the page's picture.
    void List(PixelRect rect)
    {
        Records::ButtonRecord list;
        list.functionId = kListArea;
        ProjectWriter::ItemPage page = FieldPage({20, 20, 20, 255}, {255, 255, 255, 255}, 18);
        page.picture.image1 = kListImage;
        m_screen.Add(Touchable(Records::Button(rect, list, kPictureAndText, {page})));
        Allow(kListArea);
    }

    ProjectWriter::ScreenFile Take() { return std::move(m_screen); }

private:
    void Allow(uint16_t function)
    {
        for (const uint16_t known : m_parts.functions) {
            if (known == function) {
                return;
            }
        }
        m_parts.functions.push_back(function);
    }

    KeyboardParts& m_parts;
    ProjectWriter::ScreenFile m_screen;
};

PixelRect Cell(int16_t x, int16_t y, int16_t width, int16_t height)
{
    return {x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height)};
}

// The entry, the limits, a block of 3 x 4 keys and a column of editing keys; the sign key only
// where the value can be negative. 336 x 336 with editing keys as wide as the others.
ProjectWriter::ScreenFile NumericKeyboard(KeyboardParts& parts, bool withSign, int16_t editKeyWidth = 72)
{
    constexpr int16_t kLeft = 12;
    constexpr int16_t kTop = 104;
    constexpr int16_t kPitchX = 80;
    constexpr int16_t kPitchY = 56;
    const auto width = static_cast<int16_t>(kLeft + 3 * kPitchX + editKeyWidth + 12);
    KeyboardBuilder keyboard(parts, width, 336, withSign ? "Numeric keyboard" : "Unsigned keyboard");
    const auto right = static_cast<int16_t>(width - 12);
    keyboard.Display({12, 12, right, 58}, kShowEntry, 24);
    // Room for the limits of a 32-bit value.
    const auto half = static_cast<int16_t>(width / 2);
    keyboard.Text({12, 66, 46, 94}, kMinimumText);
    keyboard.Display({46, 66, static_cast<int16_t>(half - 2), 94}, kShowMinimum, 14);
    keyboard.Text({static_cast<int16_t>(half + 6), 66, static_cast<int16_t>(half + 40), 94}, kMaximumText);
    keyboard.Display({static_cast<int16_t>(half + 40), 66, right, 94}, kShowMaximum, 14);
    const auto at = [](int column, int row) {
        return Cell(static_cast<int16_t>(kLeft + column * kPitchX), static_cast<int16_t>(kTop + row * kPitchY), 72, 48);
    };
    const char* const digits[3][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            keyboard.CharacterKey(at(column, row), digits[row][column]);
        }
    }
    if (withSign) {
        keyboard.Key(at(0, 3), kSign, 0, kSignText);
    }
    keyboard.CharacterKey(at(1, 3), "0");
    keyboard.CharacterKey(at(2, 3), ".");
    const auto edit = [&](int row) {
        return Cell(static_cast<int16_t>(kLeft + 3 * kPitchX), static_cast<int16_t>(kTop + row * kPitchY), editKeyWidth, 48);
    };
    // A smaller caption, so that "Cancel" keeps clear of the key's edges.
    constexpr uint16_t kEditCaption = 18;
    keyboard.Key(edit(0), kBackspace, 0, kBackspaceText, {kKeyText, kEditKeyFace, kEditCaption});
    keyboard.Key(edit(1), kClear, 0, kClearText, {kKeyText, kEditKeyFace, kEditCaption});
    keyboard.Key(edit(2), kCancel, 0, kCancelText, {kPressedText, kCancelFace, kEditCaption});
    keyboard.Key(edit(3), kEnter, kNoScript, kEnterText, {kPressedText, kEnterFace, kEditCaption});
    return keyboard.Take();
}

// What a layout of the text keyboard shows: its rows of characters (UTF-8, each row with its left
// edge), whether it is the capitals layout, its width and the widths of its Delete, Cancel and
// Enter keys.
struct TextLayout {
    std::vector<std::pair<std::vector<std::string>, int16_t>> rows;
    bool capitals = false;
    int16_t width = 620;
    int16_t deleteWidth = 108;
    int16_t cancelWidth = 108;
    int16_t enterWidth = 104;
};

std::vector<std::string> Characters(const std::string& utf8)
{
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t length = (static_cast<unsigned char>(utf8[i]) & 0xE0) == 0xC0 ? 2 : 1;
        characters.push_back(utf8.substr(i, length));
        i += length;
    }
    return characters;
}

// The entry, a row of digits, three rows of letters with the shift key before the last, and the
// editing keys. The shift key of the capitals layout shows itself pressed.
ProjectWriter::ScreenFile TextKeyboard(KeyboardParts& parts, const TextLayout& layout)
{
    KeyboardBuilder keyboard(parts, layout.width, 348, layout.capitals ? "Text keyboard capitals" : "Text keyboard");
    const auto right = static_cast<int16_t>(layout.width - 12);
    keyboard.Display({12, 12, right, 58}, kShowEntry, 24);
    constexpr int16_t kPitch = 60;
    int16_t y = 70;
    for (const auto& [characters, left] : layout.rows) {
        int16_t x = left;
        for (const std::string& character : characters) {
            keyboard.CharacterKey(Cell(x, y, 54, 48), character);
            x = static_cast<int16_t>(x + kPitch);
        }
        y = static_cast<int16_t>(y + 54);
    }
    const KeyLook shiftLook = layout.capitals ? KeyLook{kPressedText, kPressedFace} : KeyLook{kKeyText, kEditKeyFace};
    keyboard.Key(Cell(12, static_cast<int16_t>(y - 54), 54, 48), kShift, 0, kShiftText, shiftLook);
    const KeyLook edit{kKeyText, kEditKeyFace};
    // No keys that move a cursor: the keyboard the demo's text fields open keeps none.
    keyboard.Key({12, 286, 252, 334}, kSpace, 0, kSpaceText, edit);
    const auto enterLeft = static_cast<int16_t>(right - layout.enterWidth);
    const auto cancelLeft = static_cast<int16_t>(enterLeft - 12 - layout.cancelWidth);
    const auto deleteLeft = static_cast<int16_t>(cancelLeft - 12 - layout.deleteWidth);
    keyboard.Key(Cell(deleteLeft, 286, layout.deleteWidth, 48), kBackspace, 0, kBackspaceText, edit);
    keyboard.Key(Cell(cancelLeft, 286, layout.cancelWidth, 48), kCancel, 0, kCancelText, {kPressedText, kCancelFace});
    keyboard.Key(Cell(enterLeft, 286, layout.enterWidth, 48), kEnter, kNoScript, kEnterText, {kPressedText, kEnterFace});
    return keyboard.Take();
}

// Four rows of keys, each as small letters, as capitals and with its left edge: the row above
// the shift key begins 30 px in, the shift key's row 60 px.
using KeyRows = std::array<std::array<const char*, 2>, 4>;

TextLayout LayoutOf(const KeyRows& rows, bool capitals, TextLayout layout = {})
{
    layout.capitals = capitals;
    int16_t left = 12;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        layout.rows.push_back({Characters(rows[i][capitals ? 1 : 0]), left});
        left = static_cast<int16_t>(i == 0 ? 12 : left + 30);
    }
    return layout;
}

// The English layouts: 620 x 348.
TextLayout EnglishLayout(bool capitals)
{
    return LayoutOf({{{"1234567890", "1234567890"},
                      {"qwertyuiop", "QWERTYUIOP"},
                      {"asdfghjkl", "ASDFGHJKL"},
                      {"zxcvbnm-.", "ZXCVBNM-."}}},
                    capitals);
}

// The German layouts: the umlauts and the sharp s on their own keys, 710 x 348 with room for the
// German captions of the editing keys.
TextLayout GermanLayout(bool capitals)
{
    TextLayout wide;
    wide.width = 710;
    wide.deleteWidth = 140;
    wide.cancelWidth = 150;
    wide.enterWidth = 120;
    return LayoutOf({{{"1234567890" SHARP_S, "1234567890" SHARP_S},
                      {"qwertzuiop" SMALL_UE, "QWERTZUIOP" CAPITAL_UE},
                      {"asdfghjkl" SMALL_OE SMALL_AE, "ASDFGHJKL" CAPITAL_OE CAPITAL_AE},
                      {"yxcvbnm-.", "YXCVBNM-."}}},
                    capitals, wide);
}

// 440 x 300: the list with its row and page keys, then Cancel and Enter, which takes the chosen
// row.
ProjectWriter::ScreenFile ValueListDialog(KeyboardParts& parts)
{
    KeyboardBuilder dialog(parts, 440, 300, "Selection list");
    dialog.List({12, 12, 348, 228});
    // A size smaller: the German page keys keep clear of their narrow keys' edges.
    const KeyLook edit{kKeyText, kEditKeyFace, 16};
    dialog.Key({360, 12, 428, 60}, kPreviousRow, 0, kUpText, edit);
    dialog.Key({360, 66, 428, 114}, kNextRow, 0, kDownText, edit);
    dialog.Key({360, 120, 428, 168}, kPageUp, 0, kPageUpText, edit);
    dialog.Key({360, 174, 428, 222}, kPageDown, 0, kPageDownText, edit);
    dialog.Key({12, 240, 172, 288}, kCancel, 0, kCancelText, {kPressedText, kCancelFace});
    dialog.Key({188, 240, 348, 288}, kEnter, kNoScript, kEnterText, {kPressedText, kEnterFace});
    return dialog.Take();
}

// 400 x 160: the question, then Yes and Cancel.
ProjectWriter::ScreenFile OverwriteDialog(KeyboardParts& parts)
{
    KeyboardBuilder dialog(parts, 400, 160, "Overwrite question");
    dialog.Text({20, 20, 380, 70}, kOverwriteText);
    dialog.Key({20, 96, 190, 144}, kAnswerYes, 0, kYesText, {kPressedText, kEnterFace});
    dialog.Key({210, 96, 380, 144}, kAnswerCancel, 0, kCancelText, {kPressedText, kCancelFace});
    return dialog.Take();
}

} // namespace

KeyboardParts AddKeyboards(ProjectWriter::ProjectFolder& demo)
{
    KeyboardParts parts;
    parts.texts = {{kEnterText, "Enter"},  {kCancelText, "Cancel"}, {kBackspaceText, "Del"},
                   {kClearText, "Clear"},  {kSignText, "+/-"},      {kSpaceText, "Space"},
                   {kMinimumText, "Min"},  {kMaximumText, "Max"},   {kEmptyText, ""},
                   {kUpText, "Up"},        {kDownText, "Down"},     {kPageUpText, "PgUp"},
                   {kPageDownText, "PgDn"},
                   {kOverwriteText, "The entry holds data. Overwrite it?"}, {kYesText, "Yes"},
                   {kShiftText, "\xE2\x87\xA7"}};
    demo.AddSystemScreen(kNumericScreen, kNumericFile, NumericKeyboard(parts, true));
    demo.AddSystemScreen(kUnsignedScreen, kUnsignedFile, NumericKeyboard(parts, false));
    demo.AddSystemScreen(kTextScreen, kTextFile, TextKeyboard(parts, EnglishLayout(false)));
    demo.AddSystemScreen(kCapitalsScreen, kCapitalsFile, TextKeyboard(parts, EnglishLayout(true)));
    demo.AddSystemScreen(kValueListScreen, "SelectionList.scr", ValueListDialog(parts));
    demo.AddSystemScreen(kOverwriteScreen, "OverwriteQuestion.scr", OverwriteDialog(parts));
    demo.ImageNames().Set(kListImage, kListImageName);

    namespace Slot = ProjectWriter::Slot;
    auto options = std::make_shared<ProjectWriter::KeyboardOptionSection>();
    options->AddOptions(kPlacedFixed, kCentredOnDisplay);
    options->AddOptions(kPlacedFixed | kMasked, kCentredOnDisplay);
    demo.File().SetSection(Slot::KeyboardOptionRecords, options);
    auto keyboards = std::make_shared<ProjectWriter::KeyboardSection>();
    keyboards->AddKeyboard(kNumericScreen, 0); // kNumericKeyboard
    keyboards->AddKeyboard(kTextScreen, 0);    // kTextKeyboard
    keyboards->AddKeyboard(kUnsignedScreen, 0); // kUnsignedKeyboard
    keyboards->AddKeyboard(kOverwriteScreen, 0); // kOverwriteDialog
    keyboards->AddKeyboard(kTextScreen, 1);      // kPasswordKeyboard
    demo.File().SetSection(Slot::KeyboardIndexRecords, keyboards);
    return parts;
}

void AddGermanKeyboards(ProjectWriter::ProjectFolder& demo, KeyboardParts& parts, uint32_t language)
{
    demo.SetSystemScreenFolder(language, kGermanSystemFolder);
    // Wider editing keys for "Löschen", "Abbrechen" and "Eingabe".
    constexpr int16_t kGermanEditKeyWidth = 130;
    demo.AddSystemScreenVariant(kGermanSystemFolder, kNumericFile, NumericKeyboard(parts, true, kGermanEditKeyWidth));
    demo.AddSystemScreenVariant(kGermanSystemFolder, kUnsignedFile, NumericKeyboard(parts, false, kGermanEditKeyWidth));
    demo.AddSystemScreenVariant(kGermanSystemFolder, kTextFile, TextKeyboard(parts, GermanLayout(false)));
    demo.AddSystemScreenVariant(kGermanSystemFolder, kCapitalsFile, TextKeyboard(parts, GermanLayout(true)));
}

void WriteListPicture(const std::filesystem::path& project)
{
    // Pale paper with a faint ruling every 24 pixels.
    WriteBitmap(project / "appl" / "bmp" / kListImageName, 96, 96,
                [](int32_t, int32_t y) -> Rgb { return y % 24 == 23 ? Rgb{225, 215, 170} : Rgb{250, 242, 205}; });
}

uint16_t NumericKeyboardOf(const std::string& tagName)
{
    // The demo PLC's unsigned numbers.
    static const char* const unsignedTags[] = {"Conveyor speed", "Motor trend interval", "Recipe entry"};
    for (const char* name : unsignedTags) {
        if (tagName == name) {
            return kUnsignedKeyboard;
        }
    }
    return kNumericKeyboard;
}

} // namespace Demo
