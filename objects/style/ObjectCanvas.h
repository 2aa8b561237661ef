#pragma once
// What the screen objects' painters draw with: the few drawing operations they use, in absolute
// 16.16 coordinates with ARGB colours. The kit-backed canvas (KitCanvas) draws through the kit's
// graphics wrapper; a renderer-backed canvas can take its place without touching the painters.

#include <cstdint>
#include <vector>

struct CanvasSegment {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

class ObjectCanvas {
public:
    virtual ~ObjectCanvas() = default;
    virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb) = 0;
    // The rectangle's outline, `width` (16.16) thick, inside the rectangle.
    virtual void DrawRectFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width) = 0;
    virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width) = 0;
    virtual void DrawSegments(const std::vector<CanvasSegment>& segments, uint32_t argb, int32_t width) = 0;
    // Border type 0 sunken (pressed), 1 raised, 2 disabled; around the inside of the rectangle.
    virtual void DrawBorder(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int borderType) = 0;
    // The width of that border (16.16).
    virtual int32_t GetPaddingValue(int borderType) const = 0;
};

// The width (16.16) of border type 0, 1 or 2 as every canvas draws it.
int32_t BorderPadding(int borderType);

// Draws through the kit's graphics wrapper (nothing when none exists).
class KitCanvas final : public ObjectCanvas {
public:
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb) override;
    void DrawRectFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width) override;
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width) override;
    void DrawSegments(const std::vector<CanvasSegment>& segments, uint32_t argb, int32_t width) override;
    void DrawBorder(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int borderType) override;
    int32_t GetPaddingValue(int borderType) const override;
};
