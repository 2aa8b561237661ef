// Observers of a tag's data object see each real change once, on the storing thread, and may
// read the tag under the data lock while another thread stores.

#include "tags/NumericValue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class ReadingObserver : public DataModel::ObserverAbs {
public:
    explicit ReadingObserver(const NumericValue<std::int32_t>& value) : m_value(value) {}
    void PostUpdate(DataModel::DataAbs*) override
    {
        seen.push_back(m_value.AsInt32()); // re-enters the data lock on this thread
        threads.push_back(std::this_thread::get_id());
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

    std::vector<std::int32_t> seen;
    std::vector<std::thread::id> threads;

private:
    const NumericValue<std::int32_t>& m_value;
};

TEST(TagObservers, OneNotificationPerRealChangeOnTheStoringThread)
{
    NumericValue<std::int32_t> value(0);
    value.SetMinimum(0);
    value.SetMaximum(1000);
    value.SetLimitCheck(true);
    ReadingObserver observer(value);
    value.GetData()->AddObserver(DataModel::ObserverWord::Borrowed(&observer));

    value.SetFromInt32(5);
    value.SetFromInt32(5);     // unchanged
    value.SetFromDouble(5.4);  // truncates to the same value
    value.SetFromInt32(2000);  // refused
    value.SetRawValue(6);
    value.ResetToInitialValue();
    ASSERT_EQ(observer.seen, (std::vector<std::int32_t>{5, 6, 0}));

    observer.seen.clear();
    observer.threads.clear();
    constexpr int stores = 1000;
    std::thread writer([&] {
        for (int i = 1; i <= stores; ++i) {
            value.SetFromInt32(i % 2 == 0 ? i : -i);
        }
    });
    for (int i = 0; i < stores; ++i) {
        (void)value.AsInt32(); // reads from this thread while the writer stores and notifies
    }
    writer.join();

    ASSERT_EQ(observer.seen.size(), static_cast<std::size_t>(stores) / 2); // odd ones were refused
    for (std::size_t i = 0; i < observer.seen.size(); ++i) {
        EXPECT_EQ(observer.seen[i], static_cast<std::int32_t>(2 * (i + 1)));
    }
    for (const auto& id : observer.threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
    value.GetData()->RemoveObserver(&observer);
}

} // namespace
