/*
 * Checks the value holders of the data model: when a store counts as a change, which observers
 * hear of it, who deletes them, and how the lock behaves between threads. A store compares the new
 * value with the old one and, if they differ, calls the observers on the storing thread while the
 * lock is held. Observers are handed over as words that either borrow or own them, and counters
 * kept outside the observers show calls and deletions even after an observer is gone. The last
 * tests cover type codes, buffer sizes, visitor dispatch and text formats.
 */
#include "platform/lq/DataModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace DataModel;

// Kept apart from the observer so that a test can still read the numbers, above all the deletions,
// when the observer no longer exists.
struct Counts {
    int updates = 0;
    int suspends = 0;
    int resumes = 0;
    int deleted = 0;
};

// Holds a reference to the counters, which must therefore outlive the observer. The counters are
// plain integers without a lock of their own: where several threads store, the lock of the data
// object is what keeps the increments apart.
class CountingObserver : public ObserverAbs {
public:
    explicit CountingObserver(Counts& counts) : m_counts(counts) {}
    ~CountingObserver() override { ++m_counts.deleted; }
    void PostUpdate(DataAbs*) override { ++m_counts.updates; }
    void PostSuspendRefresh() override { ++m_counts.suspends; }
    void PostResumeRefresh() override { ++m_counts.resumes; }

private:
    Counts& m_counts;
};

TEST(DataModelData, StoringTheSameValueTwiceNotifiesOnce)
{
    Data<std::int16_t> data(0);
    Counts counts;
    CountingObserver observer(counts);
    data.AddObserver(ObserverWord::Borrowed(&observer));

    // Store answers whether the value changed. 0 to 5 gives true and one notification; 5 to 5
    // gives false and none, so the count stays at 1.
    EXPECT_TRUE(data.Store(5));
    EXPECT_FALSE(data.Store(5));
    EXPECT_EQ(counts.updates, 1);
    EXPECT_EQ(data.Get(), 5);
}

TEST(DataModelData, NaNNeverEqualsSoEveryNaNStoreNotifies)
{
    Data<double> data(std::numeric_limits<double>::quiet_NaN());
    Counts counts;
    CountingObserver observer(counts);
    data.AddObserver(ObserverWord::Borrowed(&observer));
    // The object already holds a NaN, so even the first store replaces a NaN by a NaN. As NaN
    // compares unequal to itself, both stores count as changes.
    EXPECT_TRUE(data.Store(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(data.Store(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(counts.updates, 2);
}

TEST(DataModelData, DurationsCompareTheirCountOnlyAndTakeTheWholeNewValue)
{
    Data<Duration> data(Duration{7, 0, 100});
    // Only the header differs, 9 against 7, so the store is turned down and the old header stays.
    // The next store differs in the other fields too and is taken over whole, header included.
    EXPECT_FALSE(data.Store(Duration{9, 0, 100}));
    EXPECT_EQ(data.Get().header, 7u);
    EXPECT_TRUE(data.Store(Duration{9, 3, 200}));
    EXPECT_EQ(data.Get().header, 9u);
    EXPECT_EQ(data.Get().milliseconds, 200);
}

TEST(DataModelData, TextsCompareTheirBytesAndKeepTheirFormat)
{
    Data<String> data(String(StrEncoding::Utf16LE, 20, "abc"));
    String same(StrEncoding::Utf8, 255, "abc");
    // Encoding and maximum length differ from the stored text, but the characters are the same, so
    // this is no change.
    EXPECT_FALSE(data.Store(same));
    String other = data.Get();
    // Assigning a plain string replaces the characters and keeps the format of the target: still
    // UTF-16LE with 20 bytes at most. That limit also sets the buffer size, 20 * 8 = 160 bits,
    // whatever the length of the text.
    other = std::string("abd");
    EXPECT_EQ(other.GetEncoding(), StrEncoding::Utf16LE);
    EXPECT_EQ(other.GetMaxBytes(), 20u);
    EXPECT_TRUE(data.Store(other));
    EXPECT_EQ(data.Get().GetUtf8(), "abd");
    EXPECT_EQ(data.GetBufferSize().GetBits(), 160u);
}

TEST(DataModelData, DuplicateObserversAreNotifiedTwiceAndRemovedTogether)
{
    Data<int> data(0);
    Counts counts;
    CountingObserver observer(counts);
    // Each AddObserver makes an entry of its own, without looking for the same observer. Two
    // entries give two calls for one notification, and a single RemoveObserver takes out both.
    data.AddObserver(ObserverWord::Borrowed(&observer));
    data.AddObserver(ObserverWord::Borrowed(&observer));
    data.NotifyChanged();
    EXPECT_EQ(counts.updates, 2);

    data.RemoveObserver(&observer);
    EXPECT_EQ(data.GetObserverCount(), 0u);
    data.NotifyChanged();
    EXPECT_EQ(counts.updates, 2);
    EXPECT_EQ(counts.deleted, 0); // borrowed: never deleted
}

TEST(DataModelData, WordsZeroAndOneAreIgnoredAndTheCallersWordIsCleared)
{
    Data<int> data(0);
    // The raw values 0 and 1 carry no observer. AddObserver still clears the word it was given, so
    // a caller sees the same effect on its word whether or not an entry was made.
    ObserverWord one = ObserverWord::FromRaw(1);
    data.AddObserver(one);
    EXPECT_EQ(one.GetRaw(), 0u);
    data.AddObserver(ObserverWord{});
    EXPECT_EQ(data.GetObserverCount(), 0u);

    Counts counts;
    CountingObserver observer(counts);
    ObserverWord word = ObserverWord::Borrowed(&observer);
    data.AddObserver(word);
    EXPECT_EQ(word.GetRaw(), 0u);
    EXPECT_EQ(data.GetObserverCount(), 1u);
}

TEST(DataModelData, OwnedObserversAreDeletedOnRemovalAndWithTheDataObject)
{
    Counts counts;
    // The raw pointer is kept because ownership passes to the data object in the word, while
    // RemoveObserver looks for the entry by address. After the removal it points to a deleted
    // object and must not be used.
    auto* removed = new CountingObserver(counts);
    {
        Data<int> data(0);
        data.AddObserver(ObserverWord::Owned(std::unique_ptr<ObserverAbs>(removed)));
        data.AddObserver(ObserverWord::Owned(std::make_unique<CountingObserver>(counts)));
        data.RemoveObserver(removed);
        // Removal deletes the first observer at once, giving 1. The second stays registered and is
        // deleted with the data object at the end of the block, giving 2.
        EXPECT_EQ(counts.deleted, 1);
    }
    EXPECT_EQ(counts.deleted, 2);
}

TEST(DataModelData, TheThreeNotificationsCallTheirOwnOperation)
{
    Data<bool> data(false);
    Counts counts;
    CountingObserver observer(counts);
    data.AddObserver(ObserverWord::Borrowed(&observer));
    // The second and third notification are called a different number of times, once and twice, so
    // that mixing up suspend and resume would show in the counts.
    data.NotifySecond();
    data.NotifyThird();
    data.NotifyThird();
    EXPECT_EQ(counts.updates, 0);
    EXPECT_EQ(counts.suspends, 1);
    EXPECT_EQ(counts.resumes, 2);
}

TEST(DataModelData, ExchangeFlagAnswersWhetherTheTruthValueChanged)
{
    Data<int> data(0);
    // The answer is whether the flag flipped, not its new state: setting it from true to false
    // answers true as well.
    EXPECT_TRUE(data.ExchangeFlag(true));
    EXPECT_FALSE(data.ExchangeFlag(true));
    EXPECT_TRUE(data.GetFlag());
    EXPECT_TRUE(data.ExchangeFlag(false));
    EXPECT_FALSE(data.ExchangeFlag(false));
}

// Removes itself (owned) while it is being notified; the notification of the others goes on.
class SelfRemovingObserver : public ObserverAbs {
public:
    explicit SelfRemovingObserver(Counts& counts) : m_counts(counts) {}
    ~SelfRemovingObserver() override { ++m_counts.deleted; }
    void PostUpdate(DataAbs* data) override
    {
        ++m_counts.updates;
        // The entry goes while the data object is still calling this method on it. The object has
        // to stay alive until the call returns, since the next statement writes to one of its
        // members; the deletion is then due before Store comes back.
        data->RemoveObserver(this);
        m_touchedAfterRemoval = true; // still alive here
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

private:
    Counts& m_counts;
    bool m_touchedAfterRemoval = false;
};

TEST(DataModelData, AnOwnedObserverMayRemoveItselfDuringItsNotification)
{
    Data<int> data(0);
    Counts selfCounts;
    Counts otherCounts;
    CountingObserver other(otherCounts);
    // The observer that removes itself is registered first, so the list changes before the other
    // one has had its turn. That one must still be called exactly once.
    data.AddObserver(ObserverWord::Owned(std::make_unique<SelfRemovingObserver>(selfCounts)));
    data.AddObserver(ObserverWord::Borrowed(&other));

    EXPECT_TRUE(data.Store(1));
    EXPECT_EQ(selfCounts.updates, 1);
    EXPECT_EQ(selfCounts.deleted, 1);
    EXPECT_EQ(otherCounts.updates, 1);
    EXPECT_EQ(data.GetObserverCount(), 1u);
}

// Reads the value inside its notification (same lock, same thread) and records the thread.
class ReadingObserver : public ObserverAbs {
public:
    // Get takes the lock that the storing thread already holds, so this would hang if the lock
    // were not reentrant. The cast is unchecked: register this observer only with a Data of
    // std::int32_t.
    void PostUpdate(DataAbs* data) override
    {
        auto* typed = static_cast<Data<std::int32_t>*>(data);
        seen.push_back(typed->Get());
        threads.push_back(std::this_thread::get_id());
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}

    // Neither vector has a lock. They are filled under the lock of the data object and may be read
    // by the test only after the writer has been joined.
    std::vector<std::int32_t> seen;
    std::vector<std::thread::id> threads;
};

TEST(DataModelData, ObserversRunOnTheStoringThreadAndMayReadWhileAnotherThreadStores)
{
    Data<std::int32_t> data(0);
    ReadingObserver observer;
    data.AddObserver(ObserverWord::Borrowed(&observer));

    constexpr int stores = 2000;
    std::atomic<bool> go{false};
    std::thread writer([&] {
        // The writer spins until the flag is set, so that its stores and the reads of the test
        // thread overlap instead of running one after the other.
        while (!go.load()) {
        }
        // Counting starts at 1 because the object holds 0: every store then changes the value, and
        // 2000 stores give exactly 2000 notifications.
        for (int i = 1; i <= stores; ++i) {
            data.Store(i);
        }
    });
    go = true;
    std::int32_t lastRead = 0;
    for (int i = 0; i < stores; ++i) {
        const std::int32_t now = data.Get();
        // With one writer storing rising numbers, a later read can never give less than an earlier
        // one. Equal values are fine, as the reader may be faster.
        EXPECT_GE(now, lastRead);
        lastRead = now;
    }
    writer.join();

    ASSERT_EQ(observer.seen.size(), static_cast<std::size_t>(stores));
    for (int i = 0; i < stores; ++i) {
        EXPECT_EQ(observer.seen[static_cast<std::size_t>(i)], i + 1); // the new value, seen under the lock
    }
    for (const auto& id : observer.threads) {
        EXPECT_NE(id, std::this_thread::get_id());
    }
}

// Several threads each do read-modify-writes under the object's lock, taking it a second time
// inside (as an observer that reads does) and storing through the typed store in between: a lock
// that let two in at once, or let go at the inner release, loses increments.
TEST(DataModelData, TheLockIsReentrantAndExcludesOtherThreads)
{
    Counts counts; // outlives the data object, which deletes its observer
    Data<std::int64_t> data(0);
    data.AddObserver(ObserverWord::Owned(std::make_unique<CountingObserver>(counts)));
    constexpr int threads = 4;
    constexpr int rounds = 20000;
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            ++ready;
            // No worker starts its rounds before all four are running; otherwise the first could
            // be finished before the others compete for the lock.
            while (ready.load() < threads) {
            }
            for (int i = 0; i < rounds; ++i) {
                // Held for the whole round. The value read next can only be relied on in the check
                // at the end of the round because no other thread gets in between.
                const DataLock outer = data.Lock();
                const std::int64_t before = data.GetUnlocked();
                {
                    const DataLock inner = data.Lock();
                    // StoreLocked expects the caller to hold the lock already, while the Store
                    // that follows takes it by itself. Each of them adds 1, so a round adds 2.
                    data.StoreLocked(before + 1);
                }
                // Still held after the inner release: nobody stored in between.
                data.Store(data.Get() + 1);
                ASSERT_EQ(data.GetUnlocked(), before + 2);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Two increments in each of 20000 rounds on 4 threads: 2 * 4 * 20000 = 160000. A single lost
    // increment makes the sum smaller.
    EXPECT_EQ(data.Get(), std::int64_t{2} * threads * rounds);
    EXPECT_EQ(counts.updates, 2 * threads * rounds); // every store changed the value and told its observer
}

// A thread that finds the lock held sleeps until the holder lets go, and then stores.
TEST(DataModelData, AStoreWaitsForTheHolderAndGoesOnWhenItLetsGo)
{
    // Shared with the writer: a writer never woken is left behind, not joined for ever.
    const auto data = std::make_shared<Data<std::int32_t>>(0);
    const auto stored = std::make_shared<std::atomic<bool>>(false);
    std::thread writer;
    {
        // Taken before the writer is started, so that its store is certain to find the lock held.
        const DataLock held = data->Lock();
        writer = std::thread([data, stored] {
            data->Store(7);
            *stored = true;
        });
        // Gives the writer time to reach the lock. A slow writer cannot make the next check fail,
        // because the flag stays false as long as the store cannot finish.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(stored->load()) << "stored while another thread held the lock";
        // Read without locking, which is allowed here because this thread holds the lock.
        EXPECT_EQ(data->GetUnlocked(), 0);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!stored->load() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!stored->load()) {
        // Joining a writer that is never woken would hang the test, and destroying a joinable
        // std::thread ends the program. Detaching avoids both, and the writer keeps its own shared
        // pointers to the data and the flag.
        writer.detach();
        FAIL() << "the waiting store was not woken when the lock was let go";
    }
    writer.join();
    EXPECT_EQ(data->Get(), 7);
}

// Overrides only the overloads for constant data. These declarations would hide the other
// inherited overloads, so the using declaration brings them back; visiting data that is not
// constant reaches the same recording methods through the base class.
struct TypeRecorder : VisitorAbs {
    std::vector<int> codes;
    void Visit(const Data<bool>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::int8_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::uint8_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::int16_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::uint16_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::int32_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::uint32_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::int64_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<std::uint64_t>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<float>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<double>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<String>& d) override { codes.push_back(d.GetValueType()); }
    void Visit(const Data<Duration>& d) override { codes.push_back(d.GetValueType()); }
    using VisitorAbs::Visit;
};

TEST(DataModelData, TypeCodesBufferSizesAndVisitorDispatch)
{
    std::vector<std::unique_ptr<DataAbs>> all;
    all.push_back(std::make_unique<Data<bool>>());
    all.push_back(std::make_unique<Data<std::int8_t>>());
    all.push_back(std::make_unique<Data<std::uint8_t>>());
    all.push_back(std::make_unique<Data<std::int16_t>>());
    all.push_back(std::make_unique<Data<std::uint16_t>>());
    all.push_back(std::make_unique<Data<std::int32_t>>());
    all.push_back(std::make_unique<Data<std::uint32_t>>());
    all.push_back(std::make_unique<Data<std::int64_t>>());
    all.push_back(std::make_unique<Data<std::uint64_t>>());
    all.push_back(std::make_unique<Data<float>>());
    all.push_back(std::make_unique<Data<double>>());
    all.push_back(std::make_unique<Data<String>>());
    all.push_back(std::make_unique<Data<Duration>>());

    // Both lists follow the order in which the objects were added above. The codes jump because
    // signed and unsigned types alternate there: signed integers have 3 to 6, unsigned ones 7 to
    // 10.
    const std::vector<int> codes = {2, 3, 7, 4, 8, 5, 9, 6, 10, 11, 12, 13, 14};
    // A bool counts as a single bit. A text made without arguments has room for 255 bytes, which
    // makes 2040 bits.
    const std::vector<std::uint32_t> bits = {1, 8, 8, 16, 16, 32, 32, 64, 64, 32, 64, 255 * 8, 64};
    TypeRecorder readBack;
    TypeRecorder writeBack;
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i]->GetValueType(), codes[i]);
        EXPECT_EQ(all[i]->GetBufferSize().GetBits(), bits[i]);
        // The cast picks the constant form of Accept; the next line calls the other one. Both must
        // lead to the same type code.
        static_cast<const DataAbs&>(*all[i]).Accept(readBack);
        all[i]->Accept(writeBack);
    }
    EXPECT_EQ(readBack.codes, codes);
    EXPECT_EQ(writeBack.codes, codes);
}

TEST(DataModelString, FormatDescriptorFollowsEncodingAndLayout)
{
    // The text may take 10 bytes, and the layout adds its own overhead: 10 + 2 for the terminator,
    // 10 + 1 for the length byte, and nothing when padded. The text "x" itself plays no part in
    // these lengths.
    String text(StrEncoding::Utf16BE, 10, "x");
    EXPECT_EQ(text.GetFormat().bufferLength, 12u); // zero-terminated UTF-16: two terminator bytes
    text.SetLayout(StringLayout::LengthByte);
    EXPECT_EQ(text.GetFormat().bufferLength, 11u);
    text.SetLayout(StringLayout::FixedPadded);
    EXPECT_EQ(text.GetFormat().bufferLength, 10u);
    EXPECT_STREQ(StrEncoding::CharsetName(14), "ISO-8859-16");
    // Index 14 still has a name; the next one gives a null pointer, which callers have to test
    // for.
    EXPECT_EQ(StrEncoding::CharsetName(15), nullptr);
}

} // namespace
