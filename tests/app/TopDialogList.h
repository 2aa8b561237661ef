#pragma once
// The rows of the list in the runtime's top dialog, as its list control shows them: each row's
// columns joined with "|" ("*|bob" for a marked row beside its name). Empty when the top pop-up
// is no keyboard or has no list. GUI thread only.

#include "controls/keyboards/KeyboardScreenBase.h"
#include "controls/lists/ListControl.h"
#include "gui/RunnerGUIImpl.h"
#include "screens/ScreenManager.h"

#include <string>
#include <vector>

namespace TestSupport {

inline std::vector<std::string> TopDialogListRows(RunnerGUIImpl& runner)
{
    std::vector<std::string> rows;
    auto* manager = dynamic_cast<ScreenManager*>(&runner.GetScreenManager());
    auto* keyboard = manager != nullptr ? dynamic_cast<KeyboardScreenBase*>(manager->GetTopPopup()) : nullptr;
    const ListControl* list = keyboard != nullptr ? KeyboardChildPart<ListControl>(keyboard->GetListTarget()) : nullptr;
    if (list == nullptr) {
        return rows;
    }
    const ListItemSource& source = list->Source();
    for (int row = 0; row < source.ItemCount(); ++row) {
        std::string text;
        for (int column = 0; column < source.ColumnCount(); ++column) {
            text += (column == 0 ? "" : "|") + source.ItemText(row, column);
        }
        rows.push_back(text);
    }
    return rows;
}

} // namespace TestSupport
