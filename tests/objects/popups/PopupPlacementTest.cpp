/*
 * Checks where pop-ups are put when they open, how the shade around them is drawn, how a dragged
 * dialog's position is kept and where typed keys go. The placement cases put a pop-up on an 800 x
 * 480 display, give it an anchor, call PlaceForOpening and compare the resulting position. The
 * dialog cases open theirs through DialogPositionTest::Open, which shares one position map and one
 * Configuration within a test, so what a pop-up stores can be read back from the app state.
 * Coordinates are fixed point, with kPx as one pixel.
 */
#include "tests/objects/support/ObjectsTestSupport.h"

#include "objects/popups/SubscribedComposite35.h"
#include "shell/AppStateStore.h"
#include "shell/Configuration.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ObjectsTest;

// A pop-up of any kind; placement is all these cases look at.
class TestPopup final : public SubscribedControlB {
public:
    // Only the kind varies. The size stays at 200 x 100 pixels, and the expected columns, rows and
    // anchor positions are worked out from it.
    TestPopup(CGUICompositeObject* parent, uint16_t kind)
        : SubscribedControlB(parent, nullptr, CGUIRect(0, 0, 200 * kPx, 100 * kPx), 9, kind) {}
    void FocusDefaultChild() override {}
    void EndEntry() override { RememberPosition(); }
    bool HasNoListTarget() const override { return false; }
};

// An AppState kept in memory.
class MemoryAppState final : public AppStateStore {
protected:
    // Reports success without writing, so a changed setting stays in the object, where GetText and
    // Has can find it.
    bool Write() override { return true; }
};

class PopupPlacementTest : public ::testing::Test {
protected:
    PopupPlacementTest() : display(nullptr, CGUIRect(0, 0, 800 * kPx, 480 * kPx)) {}

    // Members are built in this order and destroyed in reverse, so the tags and services exist
    // before the display and outlive it.
    TagTable tags;
    RecordingServices services;
    CGUICompositeObject display;
};

struct Anchor {
    const char* name;
    CGUIRect rect; // whole pixels
    int32_t x, y;  // beside it, or -1: nothing fits
};

// Tries three kinds with codes 0 to 10 and every anchor. Codes 1 to 9 pick a cell of a 3 x 3 grid
// and disregard the anchor, code 0 puts the pop-up beside the anchor, and code 10 leaves it at 0,
// 0.
TEST_F(PopupPlacementTest, AlignmentCodesByKindAndAnchor)
{
    // The pop-up is 200 x 100 on an 800 x 480 display.
    const Anchor anchors[] = {
        {"no anchor", CGUIRect(0, 0, 0, 0), -1, -1},
        {"zero width", CGUIRect(5, 5, 5, 50), -1, -1},
        {"near the left edge: right of it", CGUIRect(10, 200, 60, 230), 60, 200},
        {"near the right edge: left of it", CGUIRect(740, 200, 790, 230), 540, 200},
        {"near the top, full width: below", CGUIRect(0, 10, 800, 40), 0, 40},
        {"near the bottom, full width: above", CGUIRect(0, 440, 800, 470), 0, 340},
        {"low on the right: fits upwards", CGUIRect(740, 420, 790, 470), 540, 370},
        {"whole display: nothing fits", CGUIRect(0, 0, 800, 480), -1, -1},
    };
    // Left, middle and right of the free width, 800 - 200 = 600. The rows do the same with the
    // free height, 480 - 100 = 380.
    const int32_t columns[] = {0, 300, 600};
    const int32_t rows[] = {0, 190, 380};
    for (uint16_t kind : {uint16_t{6}, uint16_t{35}, uint16_t{0}}) {
        // Matters for code 0 when no anchor helps: kinds 6 and 35 then go to the centre, while
        // kind 0 stays at 0, 0.
        const bool centred = kind != 0;
        for (uint8_t code = 0; code <= 10; ++code) {
            for (const Anchor& anchor : anchors) {
                TestPopup popup(&display, kind);
                popup.SetAnchorRect(CGUIRect(anchor.rect.GetX1() * kPx, anchor.rect.GetY1() * kPx,
                                             anchor.rect.GetX2() * kPx, anchor.rect.GetY2() * kPx));
                popup.PlaceForOpening(0, 1, code);
                int32_t x = 0;
                int32_t y = 0;
                if (code >= 1 && code <= 9) {
                    // Code 6 gives (6 - 1) % 3 = 2 and (6 - 1) / 3 = 1, so the pop-up is expected
                    // at 600, 190.
                    x = columns[(code - 1) % 3];
                    y = rows[(code - 1) / 3];
                } else if (code == 0 && anchor.x >= 0) {
                    // The anchor from 740, 420 to 790, 470 has no room to its right or downwards,
                    // so the pop-up ends at the anchor's left and bottom edges: 740 - 200 = 540
                    // and 470 - 100 = 370.
                    x = anchor.x;
                    y = anchor.y;
                } else if (code == 0 && centred) {
                    x = 300;
                    y = 190;
                }
                EXPECT_EQ(popup.XPos, x * kPx) << "kind " << kind << " code " << int(code) << " " << anchor.name;
                EXPECT_EQ(popup.YPos, y * kPx) << "kind " << kind << " code " << int(code) << " " << anchor.name;
                // The pop-up is a local, so it has to leave the display before the loop body ends
                // and destroys it.
                display.RemoveObject(&popup);
            }
        }
    }
}

// A dialog or keyboard of a damaged file at the far edge of what a file can hold, or as large,
// beside an anchor there: placed without overflow, at the clamped value.
TEST_F(PopupPlacementTest, ADialogAtTheFarEdgeIsPlacedWithoutOverflow)
{
    constexpr int32_t kFar = 0x7FFF * kPx;
    struct FarCase {
        const char* name;
        CGUIRect popup;
        CGUIRect anchor;
    } const cases[] = {
        {"dialog at 0x7FFF", CGUIRect(kFar, kFar, kFar, kFar), CGUIRect(kFar, kFar, kFar, kFar)},
        {"dialog of 0x7FFF pixels", CGUIRect(0, 0, kFar, kFar), CGUIRect(10 * kPx, 10 * kPx, 20 * kPx, 20 * kPx)},
        {"dialog from 0x8000 to 0x7FFF", CGUIRect(INT32_MIN, INT32_MIN, -1, -1), CGUIRect(INT32_MIN, INT32_MIN, kFar, kFar)},
    };
    // Takes its rectangle from the case, where TestPopup has a fixed one.
    class FarPopup final : public SubscribedControlB {
    public:
        FarPopup(CGUICompositeObject* parent, const CGUIRect& rect, uint16_t kind) : SubscribedControlB(parent, nullptr, rect, 9, kind) {}
        void FocusDefaultChild() override {}
        void EndEntry() override {}
        bool HasNoListTarget() const override { return false; }
    };
    for (const FarCase& c : cases) {
        for (uint16_t kind : {uint16_t{6}, uint16_t{35}, uint16_t{0}}) {
            for (uint8_t code = 0; code <= 10; ++code) {
                FarPopup popup(&display, c.popup, kind);
                popup.SetAnchorRect(c.anchor);
                popup.PlaceForOpening(0, 1, code);
                // Held in 64 bits so that the expected value below is computed without overflow,
                // whatever the width.
                const int64_t width = popup.GetWidth();
                if (code == 3 || code == 6 || code == 9) {
                    // These codes align to the right edge, and the mask takes the result down to a
                    // whole pixel. A width of 0x7FFFFFFF leaves slightly more than -31968 pixels,
                    // which becomes exactly -31968.
                    EXPECT_EQ(popup.XPos, (800 * kPx - width) & ~int64_t{0xFFFF}) << c.name << " code " << int(code);
                }
                EXPECT_EQ(popup.XPos & 0xFFFF, 0) << c.name << " code " << int(code);
                display.RemoveObject(&popup);
            }
        }
    }
}

// The left and right bands run the full height, while those above and below span only the pop-up's
// width, so no pixel is filled twice.
TEST_F(PopupPlacementTest, TheShadeDimsFourBandsAroundThePopup)
{
    auto* shade = new FullScreenContainer(&display, 800, 480);
    EXPECT_TRUE(shade->Invisible);
    EXPECT_TRUE(shade->Disabled);
    shade->ShowAround(CGUIRect(100 * kPx, 50 * kPx, 300 * kPx, 150 * kPx));
    EXPECT_FALSE(shade->Invisible);
    RecordingCanvas canvas;
    EXPECT_TRUE(shade->DrawShade(canvas));
    const uint32_t s = FullScreenContainer::kShade;
    EXPECT_EQ(canvas.calls, (std::vector<DrawCall>{
                                {"fill", 0, 0, 100 * kPx, 480 * kPx, s, 0},
                                {"fill", 300 * kPx, 0, 800 * kPx, 480 * kPx, s, 0},
                                {"fill", 100 * kPx, 0, 300 * kPx, 50 * kPx, s, 0},
                                {"fill", 100 * kPx, 150 * kPx, 300 * kPx, 480 * kPx, s, 0},
                            }));
    // The canvas keeps adding to its list, so the first drawing has to go before the second is
    // compared.
    canvas.calls.clear();
    // With an empty rectangle nothing is left clear: one fill covers the whole display instead of
    // four bands.
    shade->ShowAround(CGUIRect());
    shade->DrawShade(canvas);
    EXPECT_EQ(canvas.calls, (std::vector<DrawCall>{{"fill", 0, 0, 800 * kPx, 480 * kPx, s, 0}}));
}

class DialogPositionTest : public PopupPlacementTest {
protected:
    DialogPositionTest()
    {
        auto store = std::make_unique<MemoryAppState>();
        // Taken before the move, because afterwards the Configuration owns the store. The pointer
        // is good for as long as config lives.
        appState = store.get();
        config = std::make_unique<Configuration>(ConfigurationSource{}, std::move(store));
    }
    // Code 5 centres the dialog at 300, 190. With explicitPlacement 0, a position remembered under
    // the key takes precedence over that.
    SubscribedComposite35* Open(int32_t key, uint8_t explicitPlacement)
    {
        auto* popup =
            new SubscribedComposite35(&display, nullptr, CGUIRect(0, 0, 200 * kPx, 100 * kPx), 3, positions, config.get());
        popup->SetPositionKey(key);
        popup->PlaceForOpening(0, explicitPlacement, 5);
        return popup;
    }

    MemoryAppState* appState = nullptr;
    std::unique_ptr<Configuration> config;
    PopupPositionMap positions;
};

TEST_F(DialogPositionTest, AMovedPopupIsRememberedInAppStateAnExplicitlyPlacedOneIsNot)
{
    SubscribedComposite35* moved = Open(7, 0);
    ASSERT_TRUE(moved->IsDraggable());
    // The drag adds 10 and 20 pixels to the centred 300, 190, hence the stored text 310 210, which
    // is in whole pixels.
    moved->DoDrag(10 * kPx, 20 * kPx, 0, 0);
    moved->EndEntry();
    EXPECT_EQ(appState->GetText("General.DialogPos7"), "310 210");

    SubscribedComposite35* placed = Open(8, 1);
    // Really moved, so the explicit placement is the only reason left for storing nothing.
    placed->SetXPos(placed->XPos + 15 * kPx);
    placed->EndEntry();
    EXPECT_FALSE(appState->Has("General.DialogPos8"));

    SubscribedComposite35* still = Open(9, 0);
    still->EndEntry();
    EXPECT_FALSE(appState->Has("General.DialogPos9")) << "not moved: nothing to remember";
}

// A 200 x 100 pop-up lies wholly inside the display for x from 0 to 600 and y from 0 to 380, so
// 5000, 4000 becomes 600, 380.
TEST_F(DialogPositionTest, ARememberedPositionIsClampedIntoTheDisplay)
{
    struct Case {
        const char* name;
        int32_t x, y;
        int32_t expectedX, expectedY;
    };
    const Case cases[] = {
        {"from a larger display", 5000, 4000, 600, 380},
        {"sticking out on the left", -10, 5, 0, 5},
        {"wholly above", 100, -300, 100, 0},
        {"inside stays", 120, 80, 120, 80},
    };
    int32_t key = 20;
    for (const Case& c : cases) {
        positions[key] = PopupPoint{c.x * kPx, c.y * kPx};
        SubscribedComposite35* popup = Open(key, 0);
        EXPECT_EQ(popup->XPos, c.expectedX * kPx) << c.name;
        EXPECT_EQ(popup->YPos, c.expectedY * kPx) << c.name;
        // EndEntry has not been called: opening at a remembered position writes the resulting one
        // by itself, even when clamping changed nothing.
        EXPECT_EQ(appState->GetText("General.DialogPos" + std::to_string(key)),
                  std::to_string(c.expectedX) + " " + std::to_string(c.expectedY))
            << c.name;
        ++key;
    }
}

TEST_F(DialogPositionTest, APositionFromAppStateComesBackNegativeWhereItWasStoredSo)
{
    // The setter takes unsigned 16-bit values, so -10 goes in as 65526 and must be read as signed
    // to come back as -10.
    config->SetDialogPos(30, static_cast<unsigned short>(-10), 5);
    // The position map is still empty, so Lookup has to ask the function given here. The last
    // argument is an empty std::function, and calling it throws std::bad_function_call, which the
    // Store check relies on.
    PopupPositionStore store(positions, [this](int32_t k, uint16_t& x, uint16_t& y) {
        return config->GetDialogPos(static_cast<unsigned>(k), x, y);
    }, {});
    int32_t x = 0;
    int32_t y = 0;
    store.Lookup(30, x, y);
    EXPECT_EQ(x, -10 * kPx);
    EXPECT_EQ(y, 5 * kPx);
    EXPECT_THROW(store.Store(30, 0, 0), std::bad_function_call);
}

} // namespace

namespace {

// A keyboard screen that keeps what it is typed.
class TypedKeyboard final : public SubscribedControl {
public:
    TypedKeyboard() : SubscribedControl(nullptr, nullptr, CGUIRect(0, 0, 10 * kPx, 10 * kPx), 65001, 6) {}
    // Answers false where a pop-up without a keyboard answers true, so the test can tell whose
    // answer it gets.
    bool DoChar(char32_t character, uint32_t, uint32_t) override
    {
        typed.push_back(character);
        return false;
    }
    std::u32string typed;
};

TEST_F(DialogPositionTest, AKeyTypedOnTheDialogGoesToTheKeyboardOverItOrIsTaken)
{
    ObjectsTest::RecordingServices keyServices;
    SubscribedComposite35* popup = Open(1, 1);
    EXPECT_TRUE(popup->DoChar(U'7', 0, 0)) << "no keyboard: taken";
    TypedKeyboard keyboard;
    keyServices.keyboard = &keyboard;
    EXPECT_FALSE(popup->DoChar(U'7', 0, 0)) << "the keyboard's own answer";
    EXPECT_EQ(keyboard.typed, U"7");
    // Deleted while the keyboard and keyServices still exist, since those are locals that go when
    // the test ends.
    delete popup;
}

} // namespace
