// The page a value chooses: the value itself within the pages there are, or with a mask page 1
// while a mask bit is set; values at or above the page count and hidden objects keep the page.

#include "objects/actions/ClickableObjectBase.h"
#include "objects/core/ControlTagBinding.h"
#include "tags/DisplayableValue.h"
#include "tags/StandAloneValues.h"
#include "tests/objects/support/ObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Fills one page slot and draws nothing; the tests only need items so that pages exist.
class BindingPageItem final : public BoundItem {
public:
    explicit BindingPageItem(ScreenObjectCommon* owner) : BoundItem(owner, false) {}
    bool Draw(ObjectCanvas&) override { return false; }
};

class ControlTagBindingTest : public testing::Test {
protected:
    // With a page size of 1 each added item is a page of its own, so 3 items give pages 0 to 2.
    // Starting on page 1 lets a kept page be told from a chosen page 0 or 2.
    std::unique_ptr<ClickableObjectBase> Paged(uint32_t pages)
    {
        auto object = std::make_unique<ClickableObjectBase>(nullptr, &binder, CGUIRect(0, 0, 10, 10), nullptr, false,
                                                            false);
        object->Common().SetPageSize(1);
        for (uint32_t i = 0; i < pages; ++i) {
            object->Common().AddBoundItem(std::make_unique<BindingPageItem>(&object->Common()));
        }
        object->Common().ShowPage(1);
        return object;
    }

    ObjectsTest::TagTable tags;
    ObjectsTest::DirectBinder binder;
};

TEST_F(ControlTagBindingTest, ValueOrMaskChoosesThePageAndValuesBeyondThePagesKeepIt)
{
    struct Case {
        const char* name;
        double value;
        bool floating;
        uint32_t mask;
        uint32_t page;
    };
    // With mask 0x4 the value 6 (binary 110) has the bit set and gives page 1, while 3 (binary
    // 011) lacks it and gives page 0.
    const Case cases[] = {
        {"the value", 2, false, ControlTagBinding::kWholeValue, 2},
        {"at the page count: kept", 3, false, ControlTagBinding::kWholeValue, 1},
        {"negative reads as 0", -5, false, ControlTagBinding::kWholeValue, 0},
        {"beyond 32 bits saturates and is kept", 1e12, true, ControlTagBinding::kWholeValue, 1},
        {"a mask bit set", 6, false, 0x4, 1},
        {"no mask bit set", 3, false, 0x4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = Paged(3);
        // The cast to int32_t runs only for values that fit; 1e12 would be undefined there, so it
        // goes through the double value.
        auto value = c.floating ? std::unique_ptr<TagValue>(MakeNumericValueDouble(c.value))
                                : std::unique_ptr<TagValue>(MakeNumericValueS32(static_cast<int32_t>(c.value)));
        // The constructor already applies the value, so the page is checked without a call to
        // Apply.
        ControlTagBinding binding(object->Common(), value.get(), c.mask);
        EXPECT_EQ(object->Common().CurrentPage(), c.page);
    }
}

TEST_F(ControlTagBindingTest, AHiddenObjectTakesTheValueOnlyOnceShownAgain)
{
    auto object = Paged(3);
    auto value = MakeNumericValueS32(2);
    object->Invisible = true;
    ControlTagBinding binding(object->Common(), value.get());
    EXPECT_EQ(object->Common().CurrentPage(), 1u);
    // The value changes while the object is hidden, so page 0 at the end shows that Apply reads
    // the present value and not the 2 seen at construction.
    value->SetFromInt32(0);
    object->Invisible = false;
    EXPECT_TRUE(binding.Apply());
    EXPECT_EQ(object->Common().CurrentPage(), 0u);
}

} // namespace
