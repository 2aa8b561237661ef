#pragma once
// What reading a screen file needs of the running project: the texts of the current language,
// the display format table, and the companion file with the screen name table and the preload
// limits for the linked screens of main screens. The screen manager fills it from the project
// root and the GUI runner; tests fill it by hand.

#include "project/FormatTable.h"
#include "project/LinkedScreens.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ScreenNameTable;

struct ScreenReadContext {
    // The text of an id in the current language; empty when there is none.
    std::function<std::string(std::uint32_t)> text;
    const FormatTable* formats = nullptr;
    // Shared by every read of the running project, so that the file is read once.
    std::shared_ptr<PrefetchFile> prefetch;
    const ScreenNameTable* screenNames = nullptr;
    PreloadLimits preload;
};
