/*
 * Small builders that turn colours, text ids and sizes into the style parts and finished records
 * the demo's screens are made of. TextOf feeds both ButtonPage and Label, and Touchable is applied
 * last, to a finished record. They share no state and return everything by value, so a caller may
 * change a result freely.
 */
#include "examples/demo/DemoStyles.h"

namespace Demo {

ProjectWriter::ColourPart ConstantColour(Colour colour)
{
    ProjectWriter::ColourPart part;
    part.colour = colour;
    return part;
}

Records::ShapeRecord Shape(uint32_t width, Colour border, Colour fill, bool filled)
{
    Records::ShapeRecord shape;
    // An unfilled shape still carries its fill colour; the flag alone tells the two apart.
    shape.flags = filled ? 0 : 0x80;
    shape.lineWidth = width;
    shape.colour1 = ConstantColour(border);
    shape.colour2 = ConstantColour(fill);
    shape.objectBytes.fill(0xFF); // no blink tags
    return shape;
}

// The text's four bytes, lowest first.
Colour TextIdBytes(uint32_t textId)
{
    // Text id 4101 is 0x1005 and becomes {5, 16, 0, 0}.
    return {static_cast<uint8_t>(textId), static_cast<uint8_t>(textId >> 8), static_cast<uint8_t>(textId >> 16),
            static_cast<uint8_t>(textId >> 24)};
}

constexpr uint16_t kTransparentText = 0x0004;

ProjectWriter::TextStyle TextOf(uint32_t textId, Colour colour, uint16_t size, uint8_t alignment)
{
    ProjectWriter::TextStyle style;
    // This slot holds the text's id, so the visible text colour has to go into colour2.
    style.colour1 = TextIdBytes(textId);
    style.colour2 = colour;
    style.fontSize = size;
    style.textByteB = alignment;
    style.flags = kTransparentText;
    return style;
}

ProjectWriter::ItemPage ButtonPage(uint32_t textId, Colour text, Colour background, uint16_t size)
{
    ProjectWriter::ItemPage page;
    page.text = TextOf(textId, text, size);
    page.picture.colour1 = background;
    page.picture.colour2 = background;
    return page;
}

ProjectWriter::ItemPage FieldPage(Colour text, Colour background, uint16_t size)
{
    // No text id is set here, because the field's value supplies the text.
    ProjectWriter::ItemPage page;
    page.text.colour2 = text;
    page.text.colour3 = background;
    page.text.colour4 = background;
    page.text.fontSize = size;
    return page;
}

// Header byte 23, bits 0-3: the object takes a click.
constexpr uint8_t kTouchClick = 1;

ProjectWriter::ObjectRecord Touchable(ProjectWriter::ObjectRecord record)
{
    // This assignment replaces the whole flag byte, so other object flags must be set after this
    // call.
    record.Header().objectFlags = kTouchClick;
    return record;
}

ProjectWriter::ObjectRecord Label(PixelRect rect, uint8_t size, uint32_t textId, Colour colour, uint8_t alignment)
{
    return Records::TextBox(rect, TextOf(textId, colour, size, alignment));
}

ProjectWriter::ObjectRecord BackButton(PixelRect rect, uint32_t textId, uint16_t size)
{
    constexpr uint16_t PreviousScreen = 0x0020;
    Records::ButtonRecord back;
    // No target screen is given, so the same button fits every screen.
    back.functionId = PreviousScreen;
    return Touchable(Records::Button(rect, back, kPictureAndText,
                                     {ButtonPage(textId, {0, 0, 0, 255}, {220, 220, 220, 255}, size),
                                      ButtonPage(textId, {255, 255, 255, 255}, {90, 90, 90, 255}, size)}));
}

} // namespace Demo
