// The screen change's keep flag: set from the change's last argument while the screens the change
// lets go are destroyed (a parameter list then leaves its rows), and clear again afterwards.

#include "objects/core/ScreenServices.h"
#include "platform/kit/CGUIObject.h"
#include "tests/screens/ScreensTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ScreensTest;

namespace {

// Notes the keep flag the screen services answer when its screen destroys it.
class KeepFlagWitness final : public CGUIObject {
public:
    KeepFlagWitness(CGUICompositeObject* parent, std::vector<bool>& seen)
        : CGUIObject(parent, CGUIRect(0, 0, 0, 0)), m_seen(seen)
    {
    }
    ~KeepFlagWitness() override { m_seen.push_back(ScreenServicesSlot::Get().IsScreenChangeKeep()); }
    KeepFlagWitness(const KeepFlagWitness&) = delete;
    KeepFlagWitness& operator=(const KeepFlagWitness&) = delete;

private:
    std::vector<bool>& m_seen;
};

class ScreenChangeKeepTest : public testing::Test, public ScreensFixture {
protected:
    ScreenChangeKeepTest() : ScreensFixture(1)
    {
        project.AddScreen(1);
        project.AddScreen(2);
        project.AddScreen(3);
        project.cacheCount = 0;
    }
    void Witness() { new KeepFlagWitness(Manager().GetCurrentScreen(), seen); }

    std::vector<bool> seen;
};

} // namespace

TEST_F(ScreenChangeKeepTest, ScreensLetGoInAKeepingChangeGoWhileTheFlagIsSet)
{
    Manager().ShowStartScreen();
    Witness();
    Manager().ChangeScreen(2, 0, false, false);
    Witness();
    // The change to 3 destroys screen 1, which the change to 2 let go.
    Manager().ChangeScreen(3, 0, false, true);
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(ScreenServicesSlot::Get().IsScreenChangeKeep()) << "only for the length of the change";
    Manager().ChangeScreen(1, 0, false, false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}
