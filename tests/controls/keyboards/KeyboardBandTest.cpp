// A keyboard's word on its entry in the message band's queue: a refused key and the Enters after
// it wait there once, and closing the keyboard takes them out; a system message posted meanwhile
// keeps its place.

#include "KeyboardTestSupport.h"

#include "services/SystemMessageList.h"
#include "services/SystemMessageToViewRouter.h"
#include "utility/SystemMessageDispatcher.h"
#include "utility/SystemMessagePosters.h"

#include <memory>

namespace {

class KeyboardBandTest : public KeyboardTest::KeyboardFixture {
protected:
    void SetUp() override
    {
        SystemMessageList::DestroyInstance();
        SystemMessageList::Instance();
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(std::make_shared<SystemMessageToViewRouter>());
    }
    void TearDown() override
    {
        keyboard.reset();
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessageList::DestroyInstance();
    }
    static SystemMessageList& List() { return SystemMessageList::Instance(); }
};

TEST_F(KeyboardBandTest, ARefusalWaitsOnceAndGoesWithItsKeyboard)
{
    TagValue& tag = MakeTag<double>(0.0, -1e6, 1e6);
    OpenOn(tag, 0, 1, 65001);
    Type("1e"); // the letter is refused
    ASSERT_EQ(List().QueueCount(), 1u);
    EXPECT_FALSE(keyboard->Accept(true));
    EXPECT_FALSE(keyboard->Accept(true));
    Type("e");
    EXPECT_EQ(List().QueueCount(), 1u) << "the refusal that waits is not queued again";
    SystemMessage::PostInfo("system");
    ASSERT_EQ(List().QueueCount(), 2u);

    keyboard->CloseKeyboard();
    ASSERT_EQ(List().QueueCount(), 1u) << "the keyboard's refusal went with it";
    EXPECT_EQ(List().QueueFront()->text, "system");
    EXPECT_DOUBLE_EQ(tag.AsDouble(), 0.0);
}

} // namespace
