/*
 * Checks that one RunAll call runs queued callbacks in order, passes over an empty one, also runs
 * a callback queued by a running one, and leaves nothing for the next call.
 */
#include <gtest/gtest.h>

#include <vector>

#include "utility/DeferredCallList.h"

TEST(DeferredCallList, RunsInOrderOnceIncludingCallsAddedMeanwhile)
{
    DeferredCallList list;
    list.RunAll(); // empty: nothing
    std::vector<int> order;
    list.Add([&] { order.push_back(1); });
    list.Add({});
    list.Add([&] {
        order.push_back(2);
        list.Add([&] { order.push_back(3); });
    });
    list.RunAll();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Count(), 0u);
    list.RunAll();
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(&DeferredCallList::Instance(), &DeferredCallList::Instance());
}
