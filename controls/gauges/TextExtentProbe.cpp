#include "controls/gauges/TextExtentProbe.h"

#include "platform/kit/EcString.h"
#include "rendering/DrawRenderer.h"
#include "rendering/RendererInstall.h"
#include "tags/DisplayFormat.h"
#include "tags/RunnerTextsAbs.h"
#include "tags/ValueFormatting.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TextExtentProbe::Measure(const std::string& text)
{
    Rnd::DrawRenderer* renderer = GetDrawRenderer();
    if (renderer == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    renderer->MeasureText(ToEcString(text), width, height, m_fontId);
    m_height = std::max(m_height, height);
    m_width = std::max(m_width, width);
}

namespace {

int64_t ToInteger(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    const double limit = static_cast<double>(std::numeric_limits<int64_t>::max());
    return value >= limit ? std::numeric_limits<int64_t>::max()
           : value <= -limit ? std::numeric_limits<int64_t>::min()
                             : static_cast<int64_t>(value);
}

} // namespace

std::string FormatWithLabelLayout(const DisplayFormat* entry, bool raw, uint8_t kind, uint8_t decimals,
                                  uint8_t layout, double value, bool integer)
{
    std::string text;
    if (integer) {
        FormatRequest<int64_t> request;
        request.raw = raw || entry == nullptr;
        request.kind = kind;
        request.decimals = kind == NumberFormat::DecimalWithPoint ? 0 : decimals;
        request.decimalsWithPoint = kind == NumberFormat::DecimalWithPoint ? decimals : 0;
        request.value = ToInteger(entry != nullptr ? static_cast<double>(DisplayFormat::ScaleSigned(*entry, ToInteger(value), raw))
                                                   : value);
        FormatSignedValue(text, request);
    } else {
        FormatRequest<double> request;
        request.raw = raw || entry == nullptr;
        request.kind = kind;
        request.decimals = kind == NumberFormat::DecimalWithPoint ? 0 : decimals;
        request.decimalsWithPoint = kind == NumberFormat::DecimalWithPoint ? decimals : 0;
        request.value = entry != nullptr ? DisplayFormat::ScaleFloating(*entry, value, raw) : value;
        FormatFloatingValue(text, request);
    }
    if (entry == nullptr) {
        return layout == 1 ? std::string() : text;
    }
    const std::string unit = RunnerTextsSlot::Get().GetText(static_cast<int32_t>(entry->unitTextId));
    switch (layout) {
    case 1: return unit;
    case 2: return unit + "\n" + text;
    case 3: return text + "\n" + unit;
    case 4: return unit.empty() ? text : text + " " + unit;
    case 5: return unit.empty() ? text : unit + " " + text;
    default: return text;
    }
}
