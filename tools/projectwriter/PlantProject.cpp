/*
 * Generates a large project in memory from three sizes: tags, screens and objects per screen.
 * Communication is added first, because the value fields look up the tag ids it returns. Each
 * screen then gets a title, two paging buttons and a grid of labels, shapes and values, while the
 * texts those objects refer to by id are gathered in one map and handed over after the last
 * screen. The content follows from the sizes alone, with no random choice.
 */
#include "tools/projectwriter/PlantProject.h"

#include "shell/ProjectHeaderLayout.h"
#include "tools/projectwriter/CommunicationDemo.h"
#include "tools/projectwriter/ScreenRecords.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

namespace ProjectWriter {

namespace {

namespace Records = ScreenRecords;

constexpr int16_t kScreenWidth = 800;
constexpr int16_t kScreenHeight = 480;
constexpr int16_t kTitleHeight = 50;
constexpr uint8_t kPictureAndText = 5; // item kind: each page has a background and a text
constexpr uint8_t kTextOnly = 0;
constexpr uint16_t kTransparentText = 0x0004;
// Text ids: the screens' titles from 1, the buttons' captions, the labels from 10000.
constexpr uint32_t kPreviousText = 9001;
constexpr uint32_t kNextText = 9002;
constexpr uint32_t kFirstLabelText = 10000;
constexpr unsigned kLabels = 20; // label texts the screens share

// The text id travels in the four bytes of colour1, lowest byte first: 9001 is 0x2329 and becomes
// 0x29, 0x23, 0, 0. The visible text colour therefore goes into colour2.
TextStyle TextWithId(uint32_t textId, Colour colour, uint16_t size)
{
    TextStyle style;
    style.colour1 = {static_cast<uint8_t>(textId), static_cast<uint8_t>(textId >> 8),
                     static_cast<uint8_t>(textId >> 16), static_cast<uint8_t>(textId >> 24)};
    style.colour2 = colour;
    style.fontSize = size;
    style.flags = kTransparentText;
    return style;
}

Records::ShapeRecord FilledShape(Colour border, Colour fill)
{
    Records::ShapeRecord shape;
    shape.lineWidth = 1;
    shape.colour1.colour = border;
    shape.colour2.colour = fill;
    shape.objectBytes.fill(0xFF); // no blink tags
    return shape;
}

// Both item pages are the same, so the button has one look for its two states.
ObjectRecord ChangeButton(PixelRect rect, uint16_t target, uint32_t textId)
{
    ItemPage page;
    page.text = TextWithId(textId, {255, 255, 255, 255}, 14);
    page.picture.colour1 = {60, 90, 140, 255};
    page.picture.colour2 = page.picture.colour1;
    ObjectRecord button = Records::ScreenChangePicture(rect, target, 0, kPictureAndText, {page, page});
    button.Header().objectFlags = 1; // takes a click
    return button;
}

ObjectRecord ValueField(PixelRect rect, uint32_t tagId)
{
    Records::ValueRecord value;
    value.tagId = tagId;
    ItemPage page;
    page.text.colour2 = {10, 10, 10, 255};
    page.text.colour3 = {225, 228, 232, 255};
    page.text.colour4 = page.text.colour3;
    page.text.fontSize = 12;
    return Records::ValuePicture(rect, value, false, kTextOnly, {page, page, page});
}

// The cells of a grid that holds `count` cells below the title, about twice as wide as high.
struct Grid {
    int columns = 1;
    int16_t cellWidth = 0;
    int16_t cellHeight = 0;
};

// Starts from the cell height that would fill the area with cells twice as wide as high, then
// rounds to whole columns and rows. For 197 cells the height is about 29.5, which gives 13
// columns, 16 rows and cells of 61 by 26 pixels. The lower limits of 1 keep a count of 0 from
// dividing by zero.
Grid GridFor(unsigned count)
{
    const double height = kScreenHeight - kTitleHeight;
    const double cell = std::sqrt(kScreenWidth * height / std::max(1u, count) / 2.0);
    Grid grid;
    grid.columns = std::max(1, static_cast<int>(kScreenWidth / (2 * cell)));
    const int rows = static_cast<int>((count + static_cast<unsigned>(grid.columns) - 1) / static_cast<unsigned>(grid.columns));
    grid.cellWidth = static_cast<int16_t>(kScreenWidth / grid.columns);
    grid.cellHeight = static_cast<int16_t>(std::max(1.0, std::floor(height / std::max(1, rows))));
    return grid;
}

ScreenFile PlantScreen(const PlantSize& size, const CommunicationProjectTags& tags, unsigned screen)
{
    ScreenFile file;
    file.Settings().kind = 0;
    file.Settings().rect = {0, 0, kScreenWidth, kScreenHeight};
    file.Settings().colour = {235, 238, 242, 255};
    file.SetName("Plant " + std::to_string(screen));
    // Paging wraps around: screen 1 leads back to the last screen and the last one on to screen 1.
    // With a single screen both buttons lead to itself.
    const auto previous = static_cast<uint16_t>(screen == 1 ? size.screens : screen - 1);
    const auto next = static_cast<uint16_t>(screen == size.screens ? 1 : screen + 1);
    // The title, and the two buttons that page through the screens: three of the objects.
    file.Add(Records::TextBox({10, 5, 560, 45}, TextWithId(screen, {20, 20, 20, 255}, 20)));
    file.Add(ChangeButton({580, 5, 685, 45}, previous, kPreviousText));
    file.Add(ChangeButton({690, 5, 795, 45}, next, kNextText));
    // The title and buttons are there even when fewer than three objects are asked for; the
    // subtraction is guarded because it is unsigned.
    const unsigned cells = size.objects > 3 ? size.objects - 3 : 0;
    const Grid grid = GridFor(cells);
    for (unsigned i = 0; i < cells; ++i) {
        const int column = static_cast<int>(i % static_cast<unsigned>(grid.columns));
        const int row = static_cast<int>(i / static_cast<unsigned>(grid.columns));
        // Each cell is drawn in by one pixel on every side, so neighbours do not touch. With cells
        // of 61 by 26 the first one spans 1 to 60 across and 51 to 75 down.
        const PixelRect rect{static_cast<int16_t>(column * grid.cellWidth + 1),
                             static_cast<int16_t>(kTitleHeight + row * grid.cellHeight + 1),
                             static_cast<int16_t>((column + 1) * grid.cellWidth - 1),
                             static_cast<int16_t>(kTitleHeight + (row + 1) * grid.cellHeight - 1)};
        // Mostly values, as on a plant's screens; every fifth cell a label, every seventh a shape.
        if (i % 5 == 4) {
            file.Add(Records::TextBox(rect, TextWithId(kFirstLabelText + i % kLabels, {40, 40, 40, 255}, 12)));
        } else if (i % 7 == 6) {
            file.Add(Records::Rectangle(rect, FilledShape({90, 110, 130, 255}, {200, 215, 230, 255})));
        } else if (size.tags > 0) {
            // The factor shifts the starting tag from screen to screen. With 1000 tags, screen 2
            // starts at 262 % 1000, so its first cell shows "Tag 0262". Without tags the cell
            // stays empty.
            const unsigned tag = (screen * 131 + i) % size.tags;
            char name[16];
            std::snprintf(name, sizeof name, "Tag %04u", tag);
            // The name must be spelled exactly as the communication setup registered it, including
            // the four-digit padding, or the lookup fails.
            file.Add(ValueField(rect, tags.tagIds.at(name)));
        }
    }
    return file;
}

} // namespace

ProjectFolder MakePlantProject(const PlantSize& size)
{
    // Screen numbers are narrowed to 16-bit ids below, and the upper limit keeps them in range.
    if (size.screens == 0 || size.screens > 60000) {
        throw std::invalid_argument("a plant project has 1 to 60000 screens");
    }
    ProjectFolder project("Plant");
    project.SetBuildCount(1);
    project.SetDisplaySize(kScreenWidth, kScreenHeight);
    project.SetDataDirectory("data");
    const CommunicationProjectTags tags = AddPlantCommunication(project, size.tags);
    std::map<uint32_t, std::string> texts = {{kPreviousText, "Previous"}, {kNextText, "Next"}};
    for (unsigned i = 0; i < kLabels; ++i) {
        texts[kFirstLabelText + i] = "Line " + std::to_string(i + 1);
    }
    for (unsigned screen = 1; screen <= size.screens; ++screen) {
        // The title's text id is the screen number, the same id the title box refers to.
        texts[screen] = "Plant screen " + std::to_string(screen);
        const auto id = static_cast<uint16_t>(screen);
        // Must pick the same neighbours as the buttons in PlantScreen, so that the screen's links
        // and its buttons agree.
        const auto previous = static_cast<uint16_t>(screen == 1 ? size.screens : screen - 1);
        const auto next = static_cast<uint16_t>(screen == size.screens ? 1 : screen + 1);
        project.AddScreen(id, "Plant" + std::to_string(screen) + ".scr", PlantScreen(size, tags, screen),
                          {{next, 255, 10}, {previous, 255, 5}});
    }
    project.File().Set(Layout::StartScreenId, uint16_t{1});
    project.ImageNames().Set(0, "");
    project.SetLanguageTexts(0, std::move(texts));
    // Without a printer file the runtime reports a missing one at every start.
    project.AddPrinterFile("plant.pcl", PrinterFile::Plain("The plant's printer: A4 portrait, 10 mm margins"));
    return project;
}

void WritePlantProject(const PlantSize& size, const std::filesystem::path& root)
{
    // The project is complete in memory before the write starts, so a rejected screen count leaves
    // the folder untouched.
    MakePlantProject(size).Write(root);
}

} // namespace ProjectWriter
