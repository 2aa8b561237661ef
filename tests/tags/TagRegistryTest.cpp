/*
 * Checks the registry that finds tag values by id through an ordered list of buckets, each
 * covering a run of ids. Tests add buckets first, because a value can be stored only under an id
 * that some bucket covers, then store owned or borrowed values and look them up. A value that
 * counts its destructions shows who deletes what when entries are replaced, cleared or destroyed
 * with the registry.
 */
#include "TagTestSupport.h"

#include <gtest/gtest.h>

namespace {

class Registry : public TagTest::RegistryTest {
protected:
    static TagRegistry& Reg() { return TagRegistry::Instance(); }
};

// Counts its destructions.
class CountedValue : public NumericValue<std::int32_t> {
public:
    // The destructor writes to the caller's counter, so the counter must outlive the value. The
    // tests empty the registry before theirs goes out of scope.
    explicit CountedValue(int& deaths) : NumericValue<std::int32_t>(0), m_deaths(deaths) {}
    ~CountedValue() override { ++m_deaths; }

private:
    int& m_deaths;
};

TEST_F(Registry, LooksUpProjectAndInternalBuckets)
{
    EXPECT_EQ(Reg().Find(0), nullptr);
    Reg().AppendBucket(0x1000000, 219);
    // Index 0 puts this bucket in front of the internal one. Its ids are 0 to 2; the internal
    // bucket's 219 ids end at 0x10000DA.
    Reg().InsertBucket(0, 0, 3);
    ASSERT_EQ(Reg().GetBucketCount(), 2u);
    for (std::uint32_t id : {0u, 2u, 0x1000000u, 0x10000DAu}) {
        Reg().SetValue(id, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::uint32_t>>(id)));
    }
    EXPECT_EQ(Reg().Find(2)->AsUInt32(), 2u);
    EXPECT_EQ(Reg().Find(1), nullptr); // empty entry
    EXPECT_EQ(Reg().Find(3), nullptr);
    EXPECT_EQ(Reg().Find(0x10000DA)->AsUInt32(), 0x10000DAu);
    EXPECT_EQ(Reg().Find(0x10000DB), nullptr);
    TagValue* internal = Reg().Find(0x1000000);
    EXPECT_EQ(Reg().FindByData(internal->GetData()), internal);
    NumericValue<bool> stranger(false);
    EXPECT_EQ(Reg().FindByData(stranger.GetData()), nullptr);
}

TEST_F(Registry, SetValueOutsideEveryBucketLeavesTheObjectWithTheCaller)
{
    Reg().AppendBucket(0, 1);
    TagRegistry::ValueWord word = TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<bool>>(true));
    try {
        Reg().SetValue(0xFFFFFFFF, word);
        FAIL() << "no exception";
    } catch (const CannotFindBucket& error) {
        EXPECT_STREQ(error.what(), "Cannot find bucket for tagID=4294967295");
    }
    // The word gives up its object only when the store succeeds, so after the exception it still
    // owns the value.
    ASSERT_TRUE(word);
    EXPECT_TRUE(word->AsBool());
}

TEST_F(Registry, ReplacingDeletesTheOwnedValueButNeverABorrowedOne)
{
    int deaths = 0;
    Reg().AppendBucket(10, 2);
    Reg().SetValue(10, TagRegistry::ValueWord::Owned(std::make_unique<CountedValue>(deaths)));
    Reg().SetValue(10, TagRegistry::ValueWord::Owned(std::make_unique<CountedValue>(deaths)));
    EXPECT_EQ(deaths, 1);

    CountedValue borrowed(deaths);
    Reg().SetValue(11, TagRegistry::ValueWord::Borrowed(&borrowed));
    Reg().Clear();
    EXPECT_EQ(deaths, 2); // the second owned one, not the borrowed one
    EXPECT_EQ(Reg().GetBucketCount(), 0u);
    EXPECT_EQ(Reg().Find(10), nullptr);
}

TEST_F(Registry, InsertPastTheEndAppendsAndTheFirstCoveringBucketWins)
{
    Reg().AppendBucket(0, 5);
    Reg().AppendBucket(100, 5);
    Reg().InsertBucket(5, 3, 1); // overlaps the first bucket, appended at the end
    Reg().SetValue(3, TagRegistry::ValueWord::Owned(std::make_unique<NumericValue<std::int8_t>>(1)));
    EXPECT_EQ(Reg().Find(3)->AsInt8(), 1);
    Reg().InsertBucket(0, 3, 1); // now at the front: it covers 3 first
    // The search stops at the first bucket covering the id, even when its entry is empty, so the
    // value in the later bucket is hidden.
    EXPECT_EQ(Reg().Find(3), nullptr);
}

TEST_F(Registry, DestroyInstanceDeletesAdoptedAndOwnedValues)
{
    int deaths = 0;
    Reg().AppendBucket(0, 1);
    Reg().SetValue(0, TagRegistry::ValueWord::Owned(std::make_unique<CountedValue>(deaths)));
    // An adopted value has no id; the registry only owns it and deletes it at its own end.
    Reg().Adopt(std::make_unique<CountedValue>(deaths));
    TagRegistry::DestroyInstance();
    EXPECT_EQ(deaths, 2);
    // Asking for the instance again makes a new, empty registry.
    EXPECT_EQ(TagRegistry::Instance().GetBucketCount(), 0u);
}

} // namespace
