#pragma once
// The text and background colours of a list-like control: the two colours of the control's
// record, with the alpha the control's state gives (ResolveColour of its common member).

#include <cstdint>

class ScreenObjectCommon;

class ColourSource {
public:
    // control: the control's common member (borrowed, may be null).
    ColourSource(const ScreenObjectCommon* control, uint32_t textColour, uint32_t backgroundColour)
        : m_control(control), m_textColour(textColour), m_backgroundColour(backgroundColour) {}
    virtual ~ColourSource() = default;
    ColourSource(const ColourSource&) = delete;
    ColourSource& operator=(const ColourSource&) = delete;

    // Opaque black without a control.
    virtual uint32_t GetTextColour() const;
    // Opaque grey without a control.
    virtual uint32_t GetBackgroundColour() const;

private:
    const ScreenObjectCommon* m_control;
    uint32_t m_textColour;
    uint32_t m_backgroundColour;
};
