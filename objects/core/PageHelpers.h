#pragma once
// Helpers of a screen object's common member that react to the object's own tag: they show the
// page of bound items that the tag's value names, or only invalidate the owner. Each runs once
// when it is built, so the object shows the right page at once, and again whenever the tag
// changes. Nothing happens while the owner is Invisible or the object has no tag.

#include "objects/core/ObjectAction.h"

#include <cstdint>

class CGUIObject;
class ScreenObjectCommon;

// Page 1 while the bit is set, else page 0.
class PageFromBitHelper final : public ObjectAction {
public:
    PageFromBitHelper(ScreenObjectCommon& common, uint16_t bit);
    bool Execute(intptr_t, intptr_t) override;

private:
    ScreenObjectCommon& m_common;
    uint16_t m_bit;
};

// The page of the value, the last page for larger values.
class PageFromValueHelper final : public ObjectAction {
public:
    explicit PageFromValueHelper(ScreenObjectCommon& common);
    bool Execute(intptr_t, intptr_t) override;

private:
    ScreenObjectCommon& m_common;
};

// The page of the lowest set bit among the first `width` bits; page `width` when none is set.
class PageFromLowestBitHelper final : public ObjectAction {
public:
    // Built from the object's page count: width = pages - 1 (0 without pages).
    PageFromLowestBitHelper(ScreenObjectCommon& common, uint32_t pageCount);
    bool Execute(intptr_t, intptr_t) override;
    uint16_t GetWidth() const { return m_width; }

private:
    ScreenObjectCommon& m_common;
    uint16_t m_width;
};

// Page 1 while the value equals the constant, else page 0; an object without that page keeps its
// page.
class PageFromEqualityHelper final : public ObjectAction {
public:
    PageFromEqualityHelper(ScreenObjectCommon& common, uint32_t constant);
    bool Execute(intptr_t, intptr_t) override;

private:
    ScreenObjectCommon& m_common;
    uint32_t m_constant;
};

class InvalidateOwnerHelper final : public ObjectAction {
public:
    explicit InvalidateOwnerHelper(ScreenObjectCommon& common) : m_common(common) {}
    bool Execute(intptr_t, intptr_t) override;

private:
    ScreenObjectCommon& m_common;
};
