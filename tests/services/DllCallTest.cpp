/*
 * Tests calls into a shared library that take tags as arguments: the text is parsed into flags and
 * tag ids, the library is found below the project folder, tag values are passed in buffers, and
 * flagged buffers are copied back if the function returns non-zero. The parsing tests use the
 * static helpers directly. The fixture tests run the whole path on a copy of the test library,
 * with fake tags, an observer that records messages, and counters read out of the library itself.
 */
#include "FakeTagAccess.h"
#include "RecordingObserver.h"

#include "services/DllCall.h"
#include "tests/fixtures/TempDir.h"
#include "utility/Exceptions.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>

namespace {

// The test library's own counters, through a handle of the test (the same loaded instance
// while a call holds it, a fresh one afterwards: both start from what the library keeps).
class FixtureCounters {
public:
    // The loader counts references, so while this handle is open a dlclose by the call under test
    // does not unload the library, and its counters survive until they are read.
    explicit FixtureCounters(const std::string& path) : m_handle(::dlopen(path.c_str(), RTLD_NOW)) {}
    ~FixtureCounters() {
        if (m_handle != nullptr) {
            ::dlclose(m_handle);
        }
    }
    int Calls() const { return *static_cast<int*>(::dlsym(m_handle, "g_calls")); }
    bool LastArgumentsNull() const { return *static_cast<int*>(::dlsym(m_handle, "g_lastArgumentsNull")) != 0; }

private:
    void* m_handle;
};

class DllCallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // copy_file does not create folders, so bin has to exist first. The copy is needed because
        // libraries are only accepted below the project folder.
        std::filesystem::create_directories(m_project / "bin");
        std::filesystem::copy_file(HMI_DLL_FIXTURE_PATH, m_project / "bin" / "fixture.so");
        m_counters = std::make_unique<FixtureCounters>((m_project / "bin" / "fixture.so").string());
        // The dispatcher is shared by the whole process, so observers left by other tests are
        // dropped before this one is added.
        SystemMessage::Dispatcher::RemoveAllObservers();
        SystemMessage::Dispatcher::AddObserver(m_messages);
    }
    void TearDown() override { SystemMessage::Dispatcher::RemoveAllObservers(); }

    // The first text is "library,function"; the second alternates flag and tag id, as in
    // "1,100,0,200".
    bool Call(const std::string& first, const std::string& arguments) {
        return DllCall::CallFromParameters(m_tags, m_project.Path().string(), first, arguments);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : m_messages->Messages()) {
            texts.push_back(message.text);
        }
        return texts;
    }
    // The cast is unchecked: the tag must have been added, and T must be exactly the type it was
    // added with.
    template <class T>
    T Value(uint32_t id) {
        return static_cast<DataModel::Data<T>*>(m_tags.FindTagData(id))->Get();
    }

    TestSupport::TempDir m_project;
    TestSupport::FakeTagAccess m_tags;
    std::shared_ptr<TestSupport::RecordingObserver> m_messages = std::make_shared<TestSupport::RecordingObserver>();
    // Declared last and therefore destroyed first, so the library is closed before m_project goes
    // away.
    std::unique_ptr<FixtureCounters> m_counters;
};

TEST(DllCallParsing, FlagsAndTagIds) {
    const auto arguments = DllCall::ParseArguments("1,100,0,200");
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0].tagId, 100u);
    EXPECT_TRUE(arguments[0].writeBack);
    EXPECT_EQ(arguments[1].tagId, 200u);
    EXPECT_FALSE(arguments[1].writeBack);
    // A lone entry without a flag is taken as a tag id that is not written back.
    const auto single = DllCall::ParseArguments("5");
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].tagId, 5u);
    EXPECT_FALSE(single[0].writeBack);
    // The flag is compared as text, so "11" does not count as set. Ids use their leading digits:
    // "7x" gives 7 and "abc" gives 0.
    const auto odd = DllCall::ParseArguments("11,7x,1,abc");
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_FALSE(odd[0].writeBack); // only exactly "1"
    EXPECT_EQ(odd[0].tagId, 7u);
    EXPECT_EQ(odd[1].tagId, 0u);
    EXPECT_TRUE(DllCall::ParseArguments("").empty());
    // Only the first comma separates, so the rest stays in the function name. Without a comma both
    // parts are empty, even the library.
    EXPECT_EQ(DllCall::SplitLibraryAndFunction("lib.so,Fn,x"), (std::pair<std::string, std::string>{"lib.so", "Fn,x"}));
    EXPECT_EQ(DllCall::SplitLibraryAndFunction("lib.so"), (std::pair<std::string, std::string>{}));
}

TEST(DllCallParsing, LibrariesAreFoundBelowTheProjectFolderOnly) {
    EXPECT_EQ(DllCall::ResolveLibrary("/p", "bin\\x.so"), "/p/bin/x.so");
    EXPECT_EQ(DllCall::ResolveLibrary("/p", "./x.so"), "/p/x.so");
    // Either outcome is accepted here, an empty result or a path starting with "/p/"; the two
    // checks after the loop pin down the inputs that must give an empty one.
    for (const char* refused : {"/usr/lib/x.so", "\\x.so", "..\\x.so", "bin/../../x.so", "", "C:\\x.dll"}) {
        const std::string resolved = DllCall::ResolveLibrary("/p", refused);
        EXPECT_TRUE(resolved.empty() || resolved.rfind("/p/", 0) == 0) << refused << " -> " << resolved;
    }
    EXPECT_TRUE(DllCall::ResolveLibrary("/p", "..\\x.so").empty());
    EXPECT_TRUE(DllCall::ResolveLibrary("/p", "/usr/lib/x.so").empty());
}

TEST_F(DllCallTest, WithoutArgumentsTheFunctionGetsNull) {
    // An empty argument text passes a null pointer instead of an empty array, so library functions
    // must expect null.
    EXPECT_TRUE(Call("bin/fixture.so,NoteCall", ""));
    EXPECT_EQ(m_counters->Calls(), 1);
    EXPECT_TRUE(m_counters->LastArgumentsNull());
    EXPECT_TRUE(Texts().empty());
}

TEST_F(DllCallTest, FlaggedBuffersAreTakenBackAfterANonZeroResult) {
    m_tags.AddTagData(1, std::make_unique<DataModel::Data<uint16_t>>(41));
    m_tags.AddTagData(2, std::make_unique<DataModel::Data<double>>(1.25));
    m_tags.AddTagData(3, std::make_unique<DataModel::Data<DataModel::String>>(
                             DataModel::String(DataModel::StrEncoding::Utf8, 20, "abc")));
    // Tags 1 and 3 are flagged, tag 2 is passed but not taken back. The new text also has to keep
    // the tag's limit of 20 bytes.
    ASSERT_TRUE(Call("bin\\fixture.so,Transform", "1,1,0,2,1,3"));
    EXPECT_EQ(Value<uint16_t>(1), 42);
    EXPECT_EQ(Value<double>(2), 1.25); // not flagged
    EXPECT_EQ(Value<DataModel::String>(3).GetUtf8(), "ABC");
    EXPECT_EQ(Value<DataModel::String>(3).GetMaxBytes(), 20u);

    ASSERT_TRUE(Call("bin/fixture.so,TransformButDecline", "1,1,1,2,1,3"));
    EXPECT_EQ(Value<uint16_t>(1), 42); // a zero result never writes back
    EXPECT_EQ(Value<DataModel::String>(3).GetUtf8(), "ABC");
}

TEST_F(DllCallTest, EveryNumericTypeKeepsItsWidth) {
    m_tags.AddTagData(1, std::make_unique<DataModel::Data<int8_t>>(0));
    m_tags.AddTagData(2, std::make_unique<DataModel::Data<uint32_t>>(0));
    m_tags.AddTagData(3, std::make_unique<DataModel::Data<int64_t>>(0));
    m_tags.AddTagData(4, std::make_unique<DataModel::Data<float>>(0));
    m_tags.AddTagData(5, std::make_unique<DataModel::Data<bool>>(false));
    // The expected values do not fit a narrower or differently signed type: 4000000000 exceeds the
    // signed 32-bit range and -1234567890123 needs 64 bits. 1.5 is exact in binary, so comparing
    // for equality is sound.
    ASSERT_TRUE(Call("bin/fixture.so,SetEach", "1,1,1,2,1,3,1,4,1,5"));
    EXPECT_EQ(Value<int8_t>(1), -5);
    EXPECT_EQ(Value<uint32_t>(2), 4000000000u);
    EXPECT_EQ(Value<int64_t>(3), -1234567890123ll);
    EXPECT_EQ(Value<float>(4), 1.5f);
    EXPECT_TRUE(Value<bool>(5));
}

TEST_F(DllCallTest, TextsAreTakenUpToTheirZeroAndNeverBeyondTheBuffer) {
    m_tags.AddTagData(1, std::make_unique<DataModel::Data<DataModel::String>>(
                             DataModel::String(DataModel::StrEncoding::Utf8, 4, "ab")));
    // The buffer is sized by the current text, not by the limit of 4: "ab" and its zero make 3
    // bytes. With the zero overwritten, the buffer's length ends the read.
    ASSERT_TRUE(Call("bin/fixture.so,FillWithoutEnd", "1,1"));
    EXPECT_EQ(Value<DataModel::String>(1).GetUtf8(), "xxx"); // "ab" + its 0, all filled
    m_tags.AddTagData(2, std::make_unique<DataModel::Data<DataModel::String>>(
                             DataModel::String(DataModel::StrEncoding::Utf8, 8, "hello")));
    // Here a zero inside the buffer ends the text early, and the old characters behind it are
    // dropped.
    ASSERT_TRUE(Call("bin/fixture.so,Shorten", "1,2"));
    EXPECT_EQ(Value<DataModel::String>(2).GetUtf8(), "h");
}

TEST_F(DllCallTest, FailuresPostMessage1AndCallNothing) {
    m_tags.AddTagData(1, std::make_unique<DataModel::Data<uint16_t>>(41));
    EXPECT_FALSE(Call("bin/fixture.so", "1,1"));                  // no comma: both empty
    EXPECT_FALSE(Call("bin/missing.so,Transform", "1,1"));
    EXPECT_FALSE(Call("../fixture.so,Transform", "1,1"));         // outside the project
    EXPECT_FALSE(Call("bin/fixture.so,NoSuchFunction", "1,1"));
    EXPECT_FALSE(Call("bin/fixture.so,", "1,1"));
    // Tag 1 is valid and comes before the missing one, so this shows that all tags are looked up
    // before the function is called.
    EXPECT_FALSE(Call("bin/fixture.so,Transform", "1,1,0,99")); // tag 99 is missing
    // One message per failed call, in order. The texts name the library as it was written, not the
    // resolved path.
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Could not load library ()! ",
                                                 "Could not load library (bin/missing.so)! ",
                                                 "Could not load library (../fixture.so)! ",
                                                 "Invalid syntax for function call (NoSuchFunction)! ",
                                                 "Invalid syntax for function call ()! ",
                                                 "No instance of tag 99 found! Execution Aborted!"}));
    EXPECT_EQ(m_counters->Calls(), 0);
    EXPECT_EQ(Value<uint16_t>(1), 41);
}

TEST_F(DllCallTest, ADurationIsNotSupported) {
    m_tags.AddTagData(1, std::make_unique<DataModel::Data<DataModel::Duration>>());
    // An unsupported type throws instead of returning false, and it does so before the library
    // function runs, as the counter shows.
    EXPECT_THROW(Call("bin/fixture.so,NoteCall", "1,1"), NotSupported);
    EXPECT_EQ(m_counters->Calls(), 0);
}

} // namespace
