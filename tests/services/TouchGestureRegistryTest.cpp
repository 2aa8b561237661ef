/*
 * Checks which receiver a touch gesture activates when several registered receivers watch objects
 * of the same window tree. A lookup turns the touch coordinates into an object, and the registry
 * picks the first receiver, in order of registration, whose target is that object or one of its
 * parents. The receivers write their calls to one shared log, which shows the order of activation
 * and deactivation.
 */
#include "platform/kit/CGUICompositeObject.h"
#include "platform/kit/KitWindow.h"
#include "services/TouchGestureRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the log by reference, so the vector has to outlive the receivers.
class Receiver : public TouchGestureReceiver {
public:
    Receiver(std::string name, CGUIObject* target, std::vector<std::string>& log)
        : m_name(std::move(name)), m_target(target), m_log(log) {}
    void Deactivate() override { m_log.push_back(m_name + " off"); }
    void Activate(CGUIObject*) override { m_log.push_back(m_name + " on"); }
    CGUIObject* GetTarget() const override { return m_target; }

private:
    std::string m_name;
    CGUIObject* m_target;
    std::vector<std::string>& m_log;
};

TEST(TouchGestureRegistry, ActivatesTheFirstReceiverOfTheTouchedObjectsBranch) {
    TouchGestureRegistry::Destroy();
    TouchGestureRegistry& registry = TouchGestureRegistry::Create();
    EXPECT_EQ(registry.GetMessageId(), KitWindow::RegisterWindowMessage("TouchGestureMessage"));
    CGUICompositeObject screen(nullptr, 0, 0, 100 << 16, 100 << 16);
    auto* panel = new CGUICompositeObject(&screen, 0, 0, 50 << 16, 50 << 16);
    auto* button = new CGUIObject(panel, 0, 0, 10 << 16, 10 << 16);
    std::vector<std::string> log;
    Receiver other("other", button, log);
    Receiver first("panel", panel, log);
    Receiver second("screen", &screen, log);
    registry.Add(&other);
    // Both this target and the screen lie on the panel's branch, so registering this one first
    // decides that it wins.
    registry.Add(&first);
    registry.Add(&second);
    const auto lookup = [button, panel](uint32_t a, uint32_t) -> CGUIObject* { return a == 1 ? button : panel; };

    registry.SetActive(true, 2, 7, lookup); // the panel itself: "other" watches only the button
    EXPECT_EQ(registry.GetActiveReceiver(), &first);
    registry.SetActive(true, 1, 7, lookup); // no change of the flag: nothing happens
    // Switching off needs no lookup: the receiver that is active gets the call.
    registry.SetActive(false, 0, 0);
    EXPECT_EQ(registry.GetActiveReceiver(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"panel on", "panel off"}));

    registry.Remove(&other);
    registry.Remove(&first);
    EXPECT_EQ(registry.GetReceivers(), std::vector<TouchGestureReceiver*>{&second});
    // The button is touched, but its own receiver and the panel's are gone, so the search ends at
    // the screen.
    registry.SetActive(true, 1, 7, lookup);
    EXPECT_TRUE(registry.IsActive());
    EXPECT_EQ(registry.GetActiveReceiver(), &second);
    // The registry still points to a receiver on this stack, so it goes first.
    TouchGestureRegistry::Destroy();
}

} // namespace
