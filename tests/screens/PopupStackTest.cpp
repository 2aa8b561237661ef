// Which pop-up of the stack counts as the top dialog and the top keyboard, and what removing one
// answers.

#include "objects/containers/SubscribedControl.h"
#include "screens/PopupStack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Popups for the stack tests take their kind from a letter: D answers as a dialog, K as a
// keyboard, and another letter such as P as neither. The vector returned by MakeStackedPopups owns
// them while the stack gets raw pointers, so it must be kept as long as the stack is used.
class StackedPopup final : public SubscribedControl {
public:
    StackedPopup(char kind, uint16_t id) : SubscribedControl(nullptr, nullptr, CGUIRect(0, 0, 0, 0), id, 35), m_kind(kind) {}
    bool IsDialog() const override { return m_kind == 'D'; }
    bool IsKeyboard() const override { return m_kind == 'K'; }

private:
    char m_kind;
};

// Pop-ups of the kinds given by the letters, bottom first, numbered from 1.
std::vector<std::unique_ptr<StackedPopup>> MakeStackedPopups(const std::string& kinds, PopupStack& stack)
{
    std::vector<std::unique_ptr<StackedPopup>> popups;
    for (char kind : kinds) {
        // The size is read before the append, so ids start at 1 and 0 is left to mean no pop-up.
        popups.push_back(std::make_unique<StackedPopup>(kind, static_cast<uint16_t>(popups.size() + 1)));
        stack.Push(popups.back().get());
    }
    return popups;
}

} // namespace

TEST(PopupStack, TopDialogIsTheTopOrTheOneJustBelowIt)
{
    // In DK the dialog is just below the top and counts; in DKK and DPK it lies two below and does
    // not. A keyboard counts only at the very top, so KD gives 0.
    const struct {
        const char* stack;
        int topDialog;
        int topKeyboard;
    } cases[] = {{"", 0, 0},    {"D", 1, 0},    {"K", 0, 1},    {"DK", 1, 2},   {"DKK", 0, 3},
                 {"KD", 2, 0},  {"DD", 2, 0},   {"DP", 1, 0},   {"DPK", 0, 3},  {"P", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stack);
        PopupStack stack;
        const auto popups = MakeStackedPopups(c.stack, stack);
        EXPECT_EQ(stack.TopDialog() ? stack.TopDialog()->GetId() : 0, c.topDialog);
        EXPECT_EQ(stack.TopKeyboard() ? stack.TopKeyboard()->GetId() : 0, c.topKeyboard);
        EXPECT_EQ(stack.At(stack.Count()), nullptr);
    }
}

TEST(PopupStack, RemoveAnswersWhetherItWasTheTop)
{
    PopupStack stack;
    const auto popups = MakeStackedPopups("DKD", stack);
    StackedPopup outside('D', 9);
    // An unknown pop-up and one from the middle both answer false; the count of 2 afterwards shows
    // that only the second was taken out.
    EXPECT_FALSE(stack.Remove(&outside));
    EXPECT_FALSE(stack.Remove(popups[1].get()));
    EXPECT_EQ(stack.Count(), 2u);
    EXPECT_FALSE(stack.Contains(popups[1].get()));
    EXPECT_TRUE(stack.Remove(popups[2].get()));
    EXPECT_EQ(stack.Top(), popups[0].get());
}
