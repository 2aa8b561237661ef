#pragma once
// Reading the text lists of a screen file: each list names a text of the language tables and the
// values its placeholders show; the text is fetched in the current language and split.

#include "project/ItemTextList.h"

class ProjectStream;
struct ScreenReadContext;

// The label layout of a value definition's layout code (bits 0-1): 0 -> 0, 1 -> 5, 2 and 3 -> 4.
std::uint8_t TextListLabelLayout(std::uint8_t code);

// One list at the stream's position; false when the file ends inside it.
bool ReadScreenTextList(ProjectStream& stream, const ScreenReadContext& context, ItemTextList& list);
