// What the operator deletes on the demo's keyboards, through the running runtime on a virtual X
// display: after every Del touched and every BackSpace typed the entry shows what Enter then
// writes (an emptied text nothing, an emptied number 0), and Enter writes it, as the user action
// log's change line says.

#include "tests/app/DemoParameterEntry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A named namespace: the suite's files are compiled together.
namespace DemoEmptiedEntryProcess {

using TestSupport::Point;
using TestSupport::ScreenShot;

// A field of Tanks and the keyboard it opens: its Enter key and a point of that key's face away
// from the caption, the inside of its entry (clear of the frame), its Del key, and the keys typed
// first.
struct EntryField {
    const char* tag;
    Point field;
    Point enter, mark;
    int left, top, right, bottom;
    Point del;
    std::vector<Point> keys;
    // Deleted one by one after the keyboard opened again on what the keys wrote (a number shown
    // with its unit there: a deletion takes its last digit).
    std::size_t deletions;
    std::string written;
    std::string emptied;
};

// The text keyboard (620 x 348) and the numeric keyboard (336 x 336), centred.
const EntryField BatchName{"Batch name", {685, 342}, {646, 376}, {690, 392}, 108, 82, 692, 118, {408, 376},
    {{489, 322}, {549, 214}, {399, 268}, {249, 322}}, // n, i, g, x
    4, "nigx", ""};
const EntryField LevelSetpoint{"Level setpoint", {380, 257}, {520, 367}, {540, 380}, 250, 88, 550, 124, {520, 199},
    {{280, 311}, {520, 255}, {280, 311}, {360, 311}}, // 1, Clear, 1, 2
    2, "12", "0"};

class DemoEmptiedEntryTest : public TestSupport::DemoParameterEntry {
protected:
    std::string Entry(const EntryField& f)
    {
        ScreenShot now;
        TestSupport::WaitFor([&] { return !(now = display.Shoot()).Empty(); });
        return now.Pixels(f.left, f.top, f.right, f.bottom);
    }
    // The entry once it stands: the same in two shots half a second apart (a keyboard may draw
    // its entry a frame after its keys).
    std::string SettledEntry(const EntryField& f)
    {
        std::string last = Entry(f);
        TestSupport::WaitFor([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            const std::string now = Entry(f);
            return std::exchange(last, now) == now;
        });
        return last;
    }
    bool KeyboardShown(const EntryField& f) { return display.Shoot().At(f.mark.x, f.mark.y) == EnterKey; }
    // A key touched once the start-up's message band has left the keyboard's middle row.
    void Touch(Point key)
    {
        TestSupport::WaitFor(
            [&] { return display.Shoot().At(BandMark.x, BandMark.y) != MessageBand; }, std::chrono::seconds(20));
        display.Click(key.x, key.y);
    }
    void TypeBackSpace() const
    {
        TestSupport::RunAndRead({"env", "DISPLAY=" + display.Name(), "xdotool", "key", "BackSpace"});
    }
    // Enter, and the keyboard gone.
    bool Enter(const EntryField& f)
    {
        Touch(f.enter);
        return TestSupport::WaitFor([&] { return !KeyboardShown(f); });
    }
    // The old and the new value of each "<Tag Change>" line of the tag.
    std::vector<std::pair<std::string, std::string>> ChangesOf(const std::string& tag) const
    {
        std::vector<std::pair<std::string, std::string>> changes;
        const std::string marker = "\t<Tag Change>\t" + tag + "\t";
        for (const std::string& line : LogLines()) {
            if (const std::size_t at = line.find(marker); at != std::string::npos) {
                const std::string values = line.substr(at + marker.size());
                const std::size_t tab = values.find('\t');
                changes.emplace_back(
                    values.substr(0, tab), values.substr(tab + 1, values.find('\t', tab + 1) - tab - 1));
            }
        }
        return changes;
    }
};

TEST_F(DemoEmptiedEntryTest, AfterEveryDeletionTheEntryShowsWhatEnterWrites)
{
    ASSERT_TRUE(StartRuntime());
    ASSERT_TRUE(ClickUntil(TanksButton, TanksMark, TankColour));
    for (const EntryField* f : {&BatchName, &LevelSetpoint}) {
        SCOPED_TRACE(f->tag);
        // What the entry shows after each key typed, the last one written by Enter.
        ASSERT_TRUE(ClickUntil(f->field, f->mark, EnterKey));
        std::vector<std::string> typed;
        for (const Point key : f->keys) {
            const std::string before = typed.empty() ? SettledEntry(*f) : typed.back();
            Touch(key);
            ASSERT_TRUE(TestSupport::WaitFor([&] { return Entry(*f) != before; })) << "key " << typed.size() + 1;
            typed.push_back(SettledEntry(*f));
        }
        ASSERT_TRUE(Enter(*f));

        ASSERT_TRUE(ClickUntil(f->field, f->mark, EnterKey));
        for (std::size_t d = 1; d <= f->deletions; ++d) {
            d % 2 == 1 ? Touch(f->del) : TypeBackSpace();
            const std::size_t left = f->keys.size() - d;
            EXPECT_TRUE(TestSupport::WaitFor([&] {
                const ScreenShot now = display.Shoot();
                return left > 0 ? now.Pixels(f->left, f->top, f->right, f->bottom) == typed[left - 1]
                                : !now.HasDarkPixel(f->left, f->top, f->right, f->bottom);
            })) << "deletion " << d << ": the entry shows what its first " << left << " keys typed, or nothing";
        }
        ASSERT_TRUE(Enter(*f));
    }
    StopRuntime();

    for (const EntryField* f : {&BatchName, &LevelSetpoint}) {
        SCOPED_TRACE(f->tag);
        const auto changes = ChangesOf(f->tag);
        ASSERT_GE(changes.size(), 2u) << TestSupport::UserLogText(project / "userlog");
        EXPECT_EQ(changes[changes.size() - 2].second, f->written);
        EXPECT_EQ(changes.back(), std::make_pair(f->written, f->emptied));
    }
}

} // namespace DemoEmptiedEntryProcess
