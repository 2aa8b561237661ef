/*
 * Exercises a slot that hands out the installed object or, while there is none, a default. Install
 * returns the object that was there before, and Remove works only for the object installed at that
 * moment. Finalize closes the slot to further installs but still lets the installed object leave.
 * The slot refers to objects the tests own, so these have to stay alive while they are installed
 * or in use by a reader.
 */
#include "platform/os/Replaceable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Each test has its own interface: a slot is one per interface and default type.
template <int N>
class Greeter {
public:
    virtual ~Greeter() = default;
    virtual int Answer() const = 0;
};

// Serves as the default; its 0 shows that nothing is installed.
template <int N>
class Silent final : public Greeter<N> {
public:
    int Answer() const override { return 0; }
};

// Answers the number it was built with, so a test can tell which object is installed.
template <int N>
class Fixed final : public Greeter<N> {
public:
    explicit Fixed(int value) : m_value(value) {}
    int Answer() const override { return m_value; }

private:
    int m_value;
};

TEST(ReplaceableTest, TheDefaultAnswersUntilAnObjectIsInstalledAndAfterItsOwnerRemovedIt)
{
    using Slot = Os::Replaceable<Greeter<1>, Silent<1>>;
    EXPECT_EQ(Slot::Get().Answer(), 0);
    EXPECT_EQ(Slot::Installed(), nullptr);

    Fixed<1> first(1);
    Fixed<1> second(2);
    EXPECT_EQ(Slot::Install(&first), nullptr);
    EXPECT_EQ(Slot::Get().Answer(), 1);
    EXPECT_EQ(Slot::Install(&second), &first);
    EXPECT_EQ(Slot::Get().Answer(), 2);

    // An owner removes only itself: the first one is no longer installed.
    EXPECT_FALSE(Slot::Remove(&first));
    EXPECT_EQ(Slot::Get().Answer(), 2);
    // The second one leaves and brings back the one before it.
    EXPECT_TRUE(Slot::Remove(&second, &first));
    EXPECT_EQ(Slot::Installed(), &first);
    EXPECT_TRUE(Slot::Remove(&first));
    EXPECT_EQ(Slot::Get().Answer(), 0);
}

TEST(ReplaceableTest, AfterFinalizeNothingNewIsInstalledButTheInstalledObjectMayLeave)
{
    using Slot = Os::Replaceable<Greeter<2>, Silent<2>>;
    Fixed<2> installed(7);
    Fixed<2> late(8);
    Slot::Install(&installed);
    Slot::Finalize();
    EXPECT_TRUE(Slot::IsFinalized());
    EXPECT_THROW(Slot::Install(&late), Os::ReplaceableFinalized);
    // Installing null is refused as well, so after Finalize an object leaves through Remove.
    EXPECT_THROW(Slot::Install(nullptr), Os::ReplaceableFinalized);
    EXPECT_EQ(Slot::Get().Answer(), 7);
    EXPECT_TRUE(Slot::Remove(&installed)); // never left pointing at a destroyed object
    EXPECT_EQ(Slot::Get().Answer(), 0);
    // Even the object that was installed at Finalize cannot come back once it has been removed.
    EXPECT_THROW(Slot::Install(&installed), Os::ReplaceableFinalized);
}

TEST(ReplaceableTest, ASlotWithoutDefaultIsEmptyWhileNothingIsInstalled)
{
    using Slot = Os::Replaceable<Greeter<3>>;
    // There is no default to answer here, so the test asks for the installed pointer and does not
    // call Get.
    EXPECT_EQ(Slot::Installed(), nullptr);
    Fixed<3> object(3);
    Slot::Install(&object);
    EXPECT_EQ(Slot::Installed(), &object);
    Slot::Remove(&object);
    EXPECT_EQ(Slot::Installed(), nullptr);
}

TEST(ReplaceableTest, ReadersOnOtherThreadsSeeTheDefaultOrAWholeInstalledObject)
{
    using Slot = Os::Replaceable<Greeter<4>, Silent<4>>;
    // Both objects outlive the joined readers, so a reader that fetched one just before its
    // removal still calls a living object.
    Fixed<4> one(1);
    Fixed<4> two(2);
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    std::vector<std::thread> readers;
    for (int i = 0; i < 3; ++i) {
        readers.emplace_back([&] {
            while (!stop.load()) {
                const int answer = Slot::Get().Answer();
                if (answer != 0 && answer != 1 && answer != 2) {
                    // Counted in an atomic and checked once after the readers have ended.
                    ++unexpected;
                }
            }
        });
    }
    for (int round = 0; round < 2000; ++round) {
        // Even rounds install one and odd rounds install two, so readers may meet 0, 1 or 2.
        Slot::Install(round % 2 == 0 ? static_cast<Greeter<4>*>(&one) : &two);
        // After the last round this also leaves the slot empty before the two objects go out of
        // scope.
        Slot::Install(nullptr);
    }
    // Has to come before the joins, because the readers loop until they see it.
    stop = true;
    for (auto& reader : readers) {
        reader.join();
    }
    EXPECT_EQ(unexpected.load(), 0);
}

} // namespace
