#pragma once
// The sub-screen container (object type 1020): a touch scroll view whose content holds its pages,
// the background composites read into it, side by side (or one below the other when vertical).
// It shows one page at a time; pages hidden by their visibility conditions drop out of the
// sequence. Its position tag selects the page shown, and it writes the scroll range and position
// into its two tags. It enters the screen's sub-screen registry under its object id and leaves it
// when destroyed. The page shown when the screen is left (deactivated) is saved, and restored when
// the screen is shown (activated) again.
//
// Not built yet: finger scrolling, flick paging, snapping animations, the container's own scroll
// bars and the navigation buttons that it hides at the ends.

#include "objects/ContainerCommon.h"
#include "objects/ObjectHeader.h"
#include "objects/ScreenItemInterface.h"
#include "platform/kit/CGUITouchScrollView.h"
#include "project/ScreenObjectFactoryAbs.h"

#include <cstdint>
#include <vector>

class BackgroundComposite;
class SubScreenRegistry;
class TagValue;

// The 16-byte sub-screen record.
struct SubScreenRecordValues {
    static constexpr std::size_t kSize = 16;

    uint32_t colour = 0xFFFFFF;
    uint16_t flags = 0;
    uint16_t childCount = 0;
    int32_t rangeTag = -1;
    int32_t positionTag = -1;

    bool Vertical() const { return (flags & 0x0004) != 0; }
    bool Snap() const { return (flags & 0x0010) != 0; }
    bool KeepPage() const { return (flags & 0x0100) != 0; }

    static SubScreenRecordValues Decode(const uint8_t (&bytes)[kSize]);
};

class SubScreenContainer final : public ScreenItemInterface, public CGUITouchScrollView, public ScreenObjectAbs {
public:
    // registry may be null (no registration, nothing saved).
    SubScreenContainer(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                       const SubScreenRecordValues& record, SubScreenRegistry* registry);
    ~SubScreenContainer() override;

    bool GetHeaderFlag() const override { return m_common.GetHeaderFlag(); }
    uint16_t GetTypeId() const override { return m_common.GetTypeId(); }
    int32_t GetObjectId() const override { return m_common.GetObjectId(); }
    bool DoDraw() override;

    ContainerCommon& Common() { return m_common; }
    uint32_t GetContainerId() const { return m_id; }

    // The page goes into the content after the pages before it.
    void AddPage(BackgroundComposite& page);
    // Binds the scroll tags; then the pages are laid out and the current page is shown.
    void Start();
    // A page's visibility conditions may have changed.
    void OnPageVisibilityChanged();

    std::size_t PageCount() const { return m_pages.size(); }
    std::size_t VisibleCount() const { return m_visible.size(); }
    // The current page's position among the visible pages.
    uint32_t CurrentPage() const { return m_current; }
    // The current page, or null without visible pages.
    BackgroundComposite* CurrentPageObject() const;

    // Each answers whether a page was shown. GotoPage takes the index among all pages.
    bool NextPage();
    bool PreviousPage();
    bool GotoPage(uint16_t index);
    bool FirstPage();
    bool LastPage();

    // Keeps the page shown now (by its index among all pages) when the screen is left forward
    // or the container keeps its page.
    void SaveState();
    // Shows the saved page when the screen is returned to (or the container keeps its page);
    // else the first page.
    void RestorePage();

private:
    void OnTagChanged(DataModel::DataAbs* changed);
    // The visible order and the layout again; false when no page is hidden or shown anew.
    bool UpdateHiddenPages();
    void LayoutPages();
    void ShowVisible(std::size_t visibleIndex);
    void ApplyPosition(int32_t pixels);
    void WriteScrollTags();
    int32_t ScrollPosition() const;
    int32_t ViewSize() const;
    int32_t PageStart(const BackgroundComposite& page) const;
    int32_t PageSize(const BackgroundComposite& page) const;

    ContainerCommon m_common;
    SubScreenRegistry* m_registry;
    uint32_t m_id;
    uint32_t m_colour;
    bool m_vertical;
    bool m_snap;
    bool m_keepPage;
    int32_t m_rangeTagId;
    int32_t m_positionTagId;
    TagValue* m_rangeTag = nullptr;
    TagValue* m_positionTag = nullptr;
    bool m_registered = false;
    std::vector<BackgroundComposite*> m_pages;
    std::vector<bool> m_hidden;
    // Indices into the pages of the visible ones, in page order.
    std::vector<uint16_t> m_visible;
    uint32_t m_current = 0;
    int32_t m_extent = 0;
};
