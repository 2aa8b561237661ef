#pragma once
// What the parameter-list printout takes from the running program, on the GUI thread: the
// layout of the list control the print function names (on the current main screen), and the
// shown rows of that control's list with their values and pictures now.

#include "printing/ParamListPrinter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class ParameterList;
class ParameterListModel;
class SubscribedControl;

namespace KTN::Print::ParamListSource {

// The control's columns, width, list, digit mask and format-text switch.
ParamListPrintSpec LayoutOf(const ParameterList& list);
// The layout of the parameter-list control with the object id on the screen; none without one.
std::optional<ParamListPrintSpec> FindOnScreen(const SubscribedControl* screen, uint32_t controlId);
// The rows of the layout's list whose hide conditions do not hold, in the list's order.
std::vector<ParamListLine> LinesOf(const ParameterListModel& model, const ParamListPrintSpec& layout);
// The pixels of a loaded kit image at its own size; none for no image or without the kit.
std::shared_ptr<const PrintPicture> CapturePicture(uint32_t kitImage);

} // namespace KTN::Print::ParamListSource
