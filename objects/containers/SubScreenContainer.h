#pragma once
// The sub-screen container (object type 1020): a touch scroll view whose content holds its pages,
// the background composites read into it, side by side (or one below the other when vertical).
// It shows one page at a time; pages hidden by their visibility conditions drop out of the
// sequence. Its position tag moves the view, and it writes the scroll range and position into its
// two tags. It enters the screen's sub-screen registry under its object id whenever its screen is
// shown and leaves it when destroyed. The page shown when the screen is left (deactivated) is
// saved, and restored when the screen is shown (activated) again, and kept across the reading
// anew of the screen that a language change makes.
//
// The operator moves between pages by the record's scroll mode: 0 not by finger; 1 by dragging
// with kinetic scrolling; 2 by flicking, a page at a time; 3 not by finger, but with the kinetic
// and snap settings of mode 1. With snap, scrolling ends aligned to a page (a position the PLC
// writes is aligned 500 ms later when no scroll bar is shown), and page changes by button or
// special function can be animated. With button mode 2 the registered navigation buttons that
// cannot act at the current page are hidden.
//
// Two kinds of work wait for the next pass of the GUI loop, through the GUI request queue of the
// registry (at once without one): laying the pages out again after their visibility conditions
// changed (the show-page request, so that several changes of one pass lay out once), and the end
// of the scroll after the screen was shown (the scroll-end request). A container cancels its
// requests when it is destroyed.

#include "objects/containers/ContainerCommon.h"
#include "objects/containers/SubScreenRegistry.h"
#include "objects/core/ObjectHeader.h"
#include "objects/core/ScreenItemInterface.h"
#include "platform/kit/CGUITouchScrollView.h"
#include "project/ScreenObjectFactoryAbs.h"
#include "services/TouchGestureRegistry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class BackgroundComposite;
class GuiRequestQueue;
class TagValue;

// The 16-byte sub-screen record.
struct SubScreenRecordValues {
    static constexpr std::size_t kSize = 16;

    uint32_t colour = 0xFFFFFF;
    uint16_t flags = 0;
    uint16_t childCount = 0;
    int32_t rangeTag = -1;
    int32_t positionTag = -1;

    uint8_t ScrollMode() const { return static_cast<uint8_t>(flags & 0x0003); }
    bool Vertical() const { return (flags & 0x0004) != 0; }
    bool ShowScrollBar() const { return (flags & 0x0008) != 0; }
    bool Snap() const { return (flags & 0x0010) != 0; }
    uint8_t ButtonMode() const { return static_cast<uint8_t>((flags >> 5) & 0x03); }
    bool Animated() const { return (flags & 0x0080) != 0; }
    bool KeepPage() const { return (flags & 0x0100) != 0; }

    static SubScreenRecordValues Decode(const uint8_t (&bytes)[kSize]);
};

class SubScreenContainer final : public ScreenItemInterface, public CGUITouchScrollView, public ScreenObjectAbs {
public:
    // Time after the last drag step at which a scroll ends, and after a position written by the
    // PLC at which the view snaps to a page.
    static constexpr uint32_t kScrollEndMs = 500;
    static constexpr uint32_t kSnapAfterPositionMs = 500;
    // A release this soon after the last drag step keeps the kinetic movement (doubled).
    static constexpr uint32_t kFlingWindowMs = 100;
    static constexpr int32_t kBounceBack = 0x3333;

    // registry may be null (no registration, nothing saved, no navigation buttons); screen is the
    // main screen the container is read into, if it is one.
    SubScreenContainer(CGUICompositeObject* parent, TagBinderAbs* tagBinder, const ObjectHeader& header,
                       const SubScreenRecordValues& record, SubScreenRegistry* registry,
                       SubScreenRegistry::ReadScreen screen = std::nullopt);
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
    // Only the bar of the container's direction is shown, and only when its record asks for one
    // and the pages do not fit; run after construction and before its screen is shown.
    void UpdateScrollBars();
    // Reads the pages' visibility conditions again; when a page is hidden or shown anew (or with
    // all set, always) a show-page request with all as its value follows.
    void EvaluatePageVisibility(bool all);
    // The show-page request: lays the visible pages out again and shows the page that was
    // current, where it is now (the first one left when it is hidden now). With keep, or when the
    // operator scrolls, the view keeps its offset into that page.
    void ShowPage(bool keep);
    // The scroll-end request: the end of a scroll; after a language change, the saved page is
    // then restored at the next paint.
    void OnScrollEndRequest();

    // --- the screen's events ---
    // Its screen is shown: enters the registry again (a screen kept loaded is shown again without
    // being read).
    void EnterRegistry();
    // The current page (clamped to the visible pages) takes the kit focus.
    void FocusCurrentPage();
    void OnScreenActivating();
    void OnScreenDeactivated() { SaveState(); }
    // The screen was read anew for another language: the saved page is restored once the
    // scroll-end request ran.
    void OnLanguageChanged();
    bool IsRestorePending() const { return m_restorePending; }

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
    bool FirstPage(bool immediate = false);
    bool LastPage();

    // Keeps the page shown now (by its index among all pages) when the screen is left forward
    // or the container keeps its page.
    void SaveState();
    // Shows the saved page when the screen is returned to, read anew, or the container keeps
    // its page; else the first page.
    void RestorePage();

    // --- navigation buttons ---
    // Appended to the list of its function; its visibility changes at the next page change.
    void AddNavigationButton(CGUIObject& button, SubScreenFunction function);
    void ForgetNavigationButton(const CGUIObject& button);
    // First and previous buttons hidden, last and next shown again.
    void ApplyAtFirstPageState();
    void ApplyAtLastPageState();
    void UpdateNavigationButtons(uint32_t visibleIndex);

    // --- scrolling ---
    // The end of a scroll: the page that now shows first becomes current; false when the view
    // did not move since the last end (or has no pages).
    bool OnScrollEnd();
    void OnScrollBarReleased();
    // Scroll mode 2: a flick up or left shows the next page, down or right the previous one.
    bool OnFlick(int32_t x, int32_t y, int32_t direction, int32_t speed);
    void SnapToClosestPage();
    bool IsSnapPending() const;
    bool IsScrollEndPending() const;
    bool HasFiller() const { return m_filler != nullptr; }
    bool UniformPages() const { return m_uniform; }

    bool OnButtonDown(int32_t x, int32_t y) override;
    bool OnButtonUp(int32_t x, int32_t y) override;
    bool DoClick(int32_t x, int32_t y) override;
    bool DoDrag(int32_t dx, int32_t dy, int32_t absX, int32_t absY) override;
    bool DoUserEvent(const CGUIEvent& event) override;
    void KineticStep() override;

private:
    class OneShot;
    class RequestTarget;
    class GestureReceiver : public TouchGestureReceiver {
    public:
        explicit GestureReceiver(SubScreenContainer& container) : m_container(container) {}
        void Activate(CGUIObject* target) override;
        void Deactivate() override;
        CGUIObject* GetTarget() const override;

    private:
        SubScreenContainer& m_container;
    };
    enum ButtonList : std::size_t { kNextButtons, kPreviousButtons, kFirstButtons, kLastButtons, kButtonLists };

    void OnTagChanged(DataModel::DataAbs* changed);
    // The visible order and the layout again; false when no page is hidden or shown anew.
    bool UpdateHiddenPages();
    // Posts the request (kind and value) for this container, or does its work at once.
    void PostRequest(int32_t kind, int32_t value);
    GuiRequestQueue* Requests() const;
    // The saved page of the container's id (by its index among all pages), or the first page.
    void RestoreSavedPage();
    // Scrolls the view to the position, kept inside the content.
    void ScrollWithin(int32_t position);
    void LayoutPages();
    void AddFiller();
    void ApplyScrollSettings();
    void SetSnapTarget();
    void ConfigureKinetic(bool arg);
    void ShowPageObject(BackgroundComposite& page, bool immediate);
    // Shows the visible page at once and makes it current (used when pages are laid out anew).
    void ShowVisible(std::size_t visibleIndex);
    void ApplyPosition(int32_t pixels);
    void ApplyButtonState(ButtonList list, bool hidden);
    void AdjustKineticSpeedOnRelease();
    void WriteScrollTags();
    void ReplaceScrollBars();
    CGUIScrollBar* DirectionBar() const;
    int32_t ScrollPosition() const;
    int32_t ViewSize() const;
    int32_t PageStart(const CGUIObject& page) const;
    int32_t PageSize(const CGUIObject& page) const;
    // The first visible page whose area, one pixel in from its edges, shows in the view.
    std::size_t FirstShownPage() const;

    ContainerCommon m_common;
    SubScreenRegistry* m_registry;
    SubScreenRegistry::ReadScreen m_screen;
    uint32_t m_id;
    uint32_t m_colour;
    uint8_t m_scrollMode;
    uint8_t m_buttonMode;
    bool m_vertical;
    bool m_showScrollBar;
    bool m_snap;
    bool m_animated;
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
    std::array<std::vector<CGUIObject*>, kButtonLists> m_buttons;
    CGUICompositeObject* m_filler = nullptr;
    uint32_t m_current = 0;
    int32_t m_extent = 0;
    bool m_uniform = true;
    bool m_scrollPending = true;
    bool m_atFirstPage = false;
    bool m_atLastPage = false;
    bool m_relayoutPending = false;
    bool m_restoreArmed = false;
    bool m_restorePending = false;
    uint32_t m_lastDragTime = 0;
    int32_t m_lastKineticValue = -1;
    int32_t m_stallCounter = 3;
    int32_t m_lastHandledValue = -1;
    std::unique_ptr<OneShot> m_scrollEnd;
    std::unique_ptr<OneShot> m_snapLater;
    std::unique_ptr<RequestTarget> m_requestTarget;
    GestureReceiver m_gestures;
};
