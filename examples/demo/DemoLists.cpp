#include "examples/demo/DemoLists.h"

#include "examples/demo/DemoStyles.h"
#include "tools/projectwriter/ControlRecords.h"

#include <vector>

namespace Demo {

namespace {

namespace Controls = ProjectWriter::ControlRecords;

constexpr uint32_t kProductsText = 300;
constexpr uint32_t kFirstProduct = 301;
// Product designations: the chosen one goes into the PLC's batch name, which must not depend on
// the panel's language, so they read the same in every language.
const char* const kProducts[] = {"Flour", "Sugar", "Salt", "Yeast", "Butter", "Milk", "Eggs", "Cocoa", "Honey", "Oats"};

ProjectWriter::TextStyle RowStyle(Colour text, Colour background)
{
    ProjectWriter::TextStyle style;
    style.colour2 = text;
    style.colour3 = background;
    style.fontSize = 14;
    style.textByteB = kLeftMiddle;
    return style;
}

// The list and the dropdown show one choice: they share the index they write and read.
Controls::ListBoxFields Products(const ProjectWriter::CommunicationProjectTags& tags)
{
    Controls::ListBoxFields list;
    list.contentType = kTextOnly;
    list.indexTag = tags.tagIds.at("Product index");
    list.targetTag = tags.tagIds.at("Batch name");
    list.background = {255, 255, 255, 255};
    list.highlightMode = 1; // the selected row inverted
    list.rowHeight = 22;
    for (uint32_t i = 0; i < std::size(kProducts); ++i) {
        list.items.push_back(static_cast<double>(kFirstProduct + i));
    }
    return list;
}

} // namespace

void AddSettingsLists(ProjectWriter::ScreenFile& screen, const ProjectWriter::CommunicationProjectTags& tags)
{
    // Left of the sub-screen container: a caption and a plain list that scrolls by finger.
    screen.Add(Label({5, 62, 95, 88}, 14, kProductsText));
    Controls::ListBoxFields box = Products(tags);
    const Controls::ListBoxStyles normal{{}, RowStyle({20, 20, 20, 255}, {255, 255, 255, 255})};
    box.pairs = {normal};
    screen.Add(Touchable(Controls::ListBox({5, 90, 95, 250}, box)));
    // Right of it: a dropdown that opens over the screen, six rows at a time.
    Controls::ListBoxFields dropdown = Products(tags);
    dropdown.flags = 0x01;
    dropdown.visibleRows = 6;
    const Controls::ListBoxStyles header{{}, RowStyle({20, 20, 20, 255}, {230, 230, 230, 255})};
    dropdown.pairs = {normal, header, header};
    screen.Add(Touchable(Controls::ListBox({705, 90, 795, 120}, dropdown)));
}

std::map<uint32_t, std::string> ListTexts()
{
    std::map<uint32_t, std::string> texts = {{kProductsText, "Products"}};
    for (uint32_t i = 0; i < std::size(kProducts); ++i) {
        texts[kFirstProduct + i] = kProducts[i];
    }
    return texts;
}

} // namespace Demo
