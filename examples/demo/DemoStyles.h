#pragma once
// The looks the demo's screens and keyboards share: shapes of one colour, texts of the language
// file, buttons with a released and a pressed page, and the pages of value fields.

#include "tools/projectwriter/ScreenRecords.h"

#include <cstdint>

namespace Demo {

namespace Records = ProjectWriter::ScreenRecords;
using ProjectWriter::Colour;
using ProjectWriter::PixelRect;

// Item kind 5: each page has a picture and a text style; kind 0: a text style alone.
constexpr uint8_t kPictureAndText = 5;
constexpr uint8_t kTextOnly = 0;
// The background of a field that shows a value and takes no input; entry fields are white.
const Colour kReadOnlyField{225, 228, 232, 255};
// Text alignments.
constexpr uint8_t kCentred = 5;
constexpr uint8_t kLeftMiddle = 4;

ProjectWriter::ColourPart ConstantColour(Colour colour);
// Text styles keep the text's id where a colour would be.
Colour TextIdBytes(uint32_t textId);
Records::ShapeRecord Shape(uint32_t width, Colour border, Colour fill, bool filled = true);
// A text of the language file drawn over what lies below it.
ProjectWriter::TextStyle TextOf(uint32_t textId, Colour colour, uint16_t size, uint8_t alignment = kCentred);
// A button page: its background (the picture part) and its caption.
ProjectWriter::ItemPage ButtonPage(uint32_t textId, Colour text, Colour background, uint16_t size = 16);
// A value field page: the value's text over the page's background.
ProjectWriter::ItemPage FieldPage(Colour text, Colour background, uint16_t size = 16);
// The record takes a click.
ProjectWriter::ObjectRecord Touchable(ProjectWriter::ObjectRecord record);
ProjectWriter::ObjectRecord Label(PixelRect rect, uint8_t size, uint32_t textId, Colour colour = {20, 20, 20, 255},
                                  uint8_t alignment = kLeftMiddle);
// The "Back" button of the demo's screens: back to the screen shown before.
ProjectWriter::ObjectRecord BackButton(PixelRect rect, uint32_t textId, uint16_t size = 16);

} // namespace Demo
