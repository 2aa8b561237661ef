#pragma once
// The demo's second language: every text of the first language gets its German text, found by
// the English text, so that texts added to the demo later fall back to English only until their
// German text is entered here.

#include "tools/projectwriter/ProjectFolder.h"

#include <map>
#include <string>

namespace Demo {

// The German text of an English text of the demo; empty when there is none.
std::string GermanText(const std::string& english);
// Whether the text reads the same in both languages (names, numbers, keys).
bool SameInGerman(const std::string& english);
// Gives language 1 the German text of every text and alarm text of language 0; the texts without
// one are written with the English text.
void AddGermanTexts(ProjectWriter::ProjectFolder& demo);

} // namespace Demo
