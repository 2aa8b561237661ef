/*
 * Turns live GUI objects into plain data that a print job can keep. The layout comes from the list
 * control found on a screen, and its list id then selects the rows in the model. Texts are copied
 * as they read at the time of the call, and pictures are drawn into a temporary bitmap whose
 * pixels are copied out. The results hold no pointer to the control, the model or the graphics
 * kit.
 */
#include "printing/ParamListSource.h"

#include "controls/lists/ParameterList.h"
#include "objects/containers/SubscribedControl.h"
#include "platform/kit/FixedPoint.h"
#include "platform/kit/eGML/eGML_Bitmap.h"
#include "platform/kit/gfx/CGfxStateSaver.h"
#include "platform/kit/gfx/CGfxWrap.h"
#include "project/ParameterListModel.h"
#include "tags/DisplayableValue.h"
#include "tags/RunnerTextsAbs.h"

#include <cstring>

namespace KTN::Print::ParamListSource {

namespace {

// Division drops the fraction and rounds toward zero, so 2.75 pixels become 2.
int32_t WholePixels(int32_t fixed)
{
    return fixed / Fixed16::kOne;
}

} // namespace

ParamListPrintSpec LayoutOf(const ParameterList& list)
{
    ParamListPrintSpec layout;
    layout.controlWidth = WholePixels(list.GetWidth());
    const ParameterList::Column columns[] = {ParameterList::Picture, ParameterList::Id, ParameterList::Description,
                                             ParameterList::Value};
    for (std::size_t k = 0; k < layout.columnWidths.size(); ++k) {
        const auto span = list.ColumnSpan(columns[k]);
        // The span's two ends both belong to the column: from pixel 10 to pixel 59 is 49 + 1 = 50
        // pixels.
        layout.columnWidths[k] = WholePixels(span.second - span.first) + 1;
    }
    layout.listId = list.ControlId();
    layout.showFormatText = list.ValueWithLabel();
    layout.digitMask = list.IdMask();
    layout.title = "Parameter list";
    return layout;
}

std::optional<ParamListPrintSpec> FindOnScreen(const SubscribedControl* screen, uint32_t controlId)
{
    if (screen == nullptr) {
        return std::nullopt;
    }
    const ScreenObjectInterface* object = screen->FindParameterList(static_cast<int32_t>(controlId));
    // An unknown id and an object of another kind both end as null here, so the caller gets no
    // layout in either case.
    const auto* list = object != nullptr ? dynamic_cast<const ParameterList*>(object->GetKitObject()) : nullptr;
    if (list == nullptr) {
        return std::nullopt;
    }
    return LayoutOf(*list);
}

std::vector<ParamListLine> LinesOf(const ParameterListModel& model, const ParamListPrintSpec& layout)
{
    std::vector<ParamListLine> lines;
    const std::size_t rows = model.GetRowCount(layout.listId);
    for (std::size_t row = 0; row < rows; ++row) {
        const ParameterDefinition* definition = model.GetRowDefinition(layout.listId, row);
        // Skipped rows leave no gap, so an index into the result is not a row number of the model.
        if (definition == nullptr || !definition->IsVisible()) {
            continue;
        }
        ParamListLine line;
        line.number = definition->parameterId;
        line.description = definition->Description();
        // A parameter without a value is still listed, with its number and description and empty
        // value texts.
        if (definition->value) {
            line.value = definition->value->GetText();
            line.formatText = definition->value->GetFormatText();
        }
        line.picture = CapturePicture(RunnerTextsSlot::Get().GetImage(definition->pictureNumber, true));
        lines.push_back(std::move(line));
    }
    return lines;
}

std::shared_ptr<const PrintPicture> CapturePicture(uint32_t kitImage)
{
    CGfxWrap* gfx = CGfxWrap::GetInstance();
    const auto image = static_cast<ImageResource_t>(kitImage);
    if (gfx == nullptr || image == 0) {
        return nullptr;
    }
    const int32_t width = gfx->GetImgWidth(image);
    const int32_t height = gfx->GetImgHeight(image);
    // The upper limit bounds the sizes before they are multiplied by Fixed16::kOne for the target
    // rectangle.
    if (width <= 0 || height <= 0 || width > Fixed16::kLargestPixels || height > Fixed16::kLargestPixels) {
        return nullptr;
    }
    const uint32_t bitmap = gfx->CreateGUIBitmap(width, height);
    if (bitmap == 0) {
        return nullptr;
    }
    auto picture = std::make_shared<PrintPicture>();
    {
        // The block ends the saver's life before the bitmap is read and deleted, so the graphics
        // state is put back first. The clip rectangle is reset so that one left from earlier
        // drawing does not cut the picture.
        CGfxStateSaver saver(*gfx);
        gfx->SelectGUIBitmap(bitmap);
        gfx->ResetCliprect();
        gfx->BlitImgExt(image, CGUIRect::FromSize(0, 0, width * Fixed16::kOne, height * Fixed16::kOne));
    }
    if (eGML_Bitmap* target = gfx->GetGUIBitmap(bitmap); target != nullptr && target->GetBuffer() != nullptr) {
        picture->width = width;
        picture->height = height;
        picture->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int32_t y = 0; y < height; ++y) {
            // Copied row by row because the bitmap's pitch may be larger than the row's width * 4
            // bytes, while the picture's rows lie without gaps.
            std::memcpy(&picture->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width)],
                        target->GetBuffer() + static_cast<std::ptrdiff_t>(y) * target->GetPitch(),
                        static_cast<std::size_t>(width) * 4);
        }
    }
    gfx->DeleteGUIBitmap(bitmap);
    // Pixels are filled only when the bitmap's buffer was available; an empty picture is answered
    // as null.
    return picture->pixels.empty() ? nullptr : picture;
}

} // namespace KTN::Print::ParamListSource
