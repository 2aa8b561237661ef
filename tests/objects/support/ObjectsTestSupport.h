#pragma once
// What the screen-object suites share: project tags in the tag registry, a recording drawing
// canvas, recording screen services (blink set and phase, current pop-up) and a recording tag
// subscriber.

#include "communication/TagSubscriber.h"
#include "objects/core/ScreenServices.h"
#include "objects/core/TagBinderAbs.h"
#include "objects/style/ObjectCanvas.h"
#include "platform/kit/CGUICompositeObject.h"
#include "tags/StandAloneValues.h"
#include "tags/TagRegistry.h"
#include "tags/TagValue.h"
#include "utility/GuiCallQueue.h"
#include "utility/UpdateObserver.h"

#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace ObjectsTest {

// One pixel in 16.16 fixed point: 20 pixels are 20 * 65536 = 1310720. The largest whole pixel an
// int32_t holds is 0x7FFF.
constexpr int32_t kPx = 0x10000;

// Signed 32-bit project tags with ids 1 to 40; the registry is emptied afterwards.
class TagTable {
public:
    // The registry is destroyed first so that tags of an earlier test cannot answer under the same
    // ids.
    TagTable()
    {
        TagRegistry::DestroyInstance();
        TagRegistry::Instance().AppendBucket(1, 40);
    }
    // The queue is cleared after the registry, so calls posted up to then are dropped instead of
    // running in a later test against tags that are gone.
    ~TagTable()
    {
        TagRegistry::DestroyInstance();
        GuiCallQueue::Instance().Clear();
    }
    TagTable(const TagTable&) = delete;
    TagTable& operator=(const TagTable&) = delete;

    // The registry takes ownership; the returned pointer is borrowed and ends with the table. It
    // is fetched before the move, which leaves `owned` empty.
    TagValue* Make(uint32_t id, int32_t value = 0, uint8_t commIndex = TagValue::InternalCommIndex)
    {
        auto owned = MakeNumericValueS32(value);
        TagValue* tag = owned.get();
        tag->SetCommIndex(commIndex);
        TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(owned)));
        return tag;
    }
    // The unsigned counterpart of Make(); the communication index stays as the new value brings
    // it.
    TagValue* MakeU32(uint32_t id, uint32_t value)
    {
        auto owned = MakeNumericValueU32(value);
        TagValue* tag = owned.get();
        TagRegistry::Instance().SetValue(id, TagRegistry::ValueWord::Owned(std::move(owned)));
        return tag;
    }
};

// Coordinates are kept in 16.16 as the canvas received them. Equality covers every field, so an
// expected call must also give the width, or 0 where the canvas records none.
struct DrawCall {
    std::string what;
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = 0;
    int32_t width = 0; // line width, border type or segment count
    bool operator==(const DrawCall&) const = default;
};

// Prints whole pixels: 0x18000, one and a half pixels, appears as 1. Two calls that differ by a
// fraction therefore print alike but still compare unequal.
inline std::ostream& operator<<(std::ostream& out, const DrawCall& c)
{
    return out << c.what << "(" << c.x1 / kPx << "," << c.y1 / kPx << "," << c.x2 / kPx << "," << c.y2 / kPx
               << " #" << std::hex << c.colour << std::dec << " w" << c.width << ")";
}

// Keeps the calls in drawing order, so a test can check what lies on top of what.
class RecordingCanvas final : public ObjectCanvas {
public:
    void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb) override
    {
        calls.push_back({"fill", x1, y1, x2, y2, argb, 0});
    }
    void DrawRectFrame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width) override
    {
        calls.push_back({"frame", x1, y1, x2, y2, argb, width});
    }
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t argb, int32_t width) override
    {
        calls.push_back({"line", x1, y1, x2, y2, argb, width});
    }
    void DrawSegments(const std::vector<CanvasSegment>& segments, uint32_t argb, int32_t) override
    {
        // Only the number of segments is kept, in the width field: three segments give a width of
        // 3, while their positions and the line width are dropped.
        calls.push_back({"segments", 0, 0, 0, 0, argb, static_cast<int32_t>(segments.size())});
    }
    void DrawBorder(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int borderType) override
    {
        calls.push_back({"border", x1, y1, x2, y2, 0, borderType});
    }
    // Uses the common padding function rather than a fixed number, so layouts depend on the border
    // type here too.
    int32_t GetPaddingValue(int borderType) const override { return BorderPadding(borderType); }

    std::vector<DrawCall> calls;
};

class RecordingBlinkSet final : public BlinkSetAbs {
public:
    // Returns true for the first Add of an object and false for a repeated one; Remove likewise
    // returns false for an object that is not a member.
    bool Add(CGUIObject* object) override { return members.insert(object).second; }
    bool Remove(CGUIObject* object) override { return members.erase(object) != 0; }
    // Clearing also switches the phase off, so a test that needs the on phase sets it again
    // afterwards.
    void Clear() override
    {
        members.clear();
        phase = false;
    }
    bool IsPhaseOn() const override { return phase; }

    std::set<CGUIObject*> members;
    bool phase = false;
};

// Installed for the fixture's life.
class RecordingServices final : public ScreenServicesAbs {
public:
    RecordingServices() { ScreenServicesSlot::Install(this); }
    ~RecordingServices() override { ScreenServicesSlot::Remove(this); }
    RecordingServices(const RecordingServices&) = delete;
    RecordingServices& operator=(const RecordingServices&) = delete;

    BlinkSetAbs& GetBlinkSet() override { return blink; }
    // A test sets drawAllowed to false to see what an object does when the screen check refuses
    // it.
    bool FullScreenCheck(const CGUIObject&) override { return drawAllowed; }
    SubscribedControl* GetCurrentPopup() override { return popup; }
    void ReleasePressedObjects(SubscribedControl*) override { ++releases; }
    SubscribedControl* GetTopKeyboard() override { return keyboard; }

    RecordingBlinkSet blink;
    SubscribedControl* keyboard = nullptr;
    bool drawAllowed = true;
    SubscribedControl* popup = nullptr;
    int releases = 0;
};

// Counts uses per tag like the real subscriber and records each call; installed for its life.
class RecordingSubscriber final : public TagSubscriberAbs {
public:
    RecordingSubscriber() { TagSubscriberSlot::Install(this); }
    ~RecordingSubscriber() override { TagSubscriberSlot::Remove(this); }
    RecordingSubscriber(const RecordingSubscriber&) = delete;
    RecordingSubscriber& operator=(const RecordingSubscriber&) = delete;

    bool Subscribe(TagValue* tag) override
    {
        if (tag == nullptr) {
            return false;
        }
        ++uses[tag];
        ++adds;
        return true;
    }
    bool Unsubscribe(TagValue* tag) override
    {
        // The null test comes first so that no entry is made for null. The count is unsigned, so a
        // release at 0 is refused rather than wrapped: two subscriptions and three releases end
        // with 0 uses, 2 releases and 1 refused release.
        if (tag == nullptr || uses[tag] == 0) {
            ++refusedReleases;
            return false;
        }
        --uses[tag];
        ++releases;
        return true;
    }
    void Update() override {}
    void SetCommunicationCount(std::uint32_t) override {}
    std::uint8_t GetCommunicationCount() const override { return 0; }

    // A tag that was never subscribed gives 0, as the lookup creates a zero entry for it.
    uint32_t Uses(TagValue* tag) { return uses[tag]; }

    std::map<TagValue*, uint32_t> uses;
    int adds = 0;
    int releases = 0;
    int refusedReleases = 0;
};

// A tag binder that registers the observer on the tag's data object, as a screen does.
class DirectBinder final : public TagBinderAbs {
public:
    // The observer is only borrowed, so it has to be removed before it is destroyed. The tag must
    // not be null. Comparing `bound` with `unbound` shows whether each registration was taken
    // back.
    void AddTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        tag->GetData()->AddObserver(DataModel::ObserverWord::Borrowed(observer));
        ++bound;
    }
    void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) override
    {
        tag->GetData()->RemoveObserver(observer);
        ++unbound;
    }
    int bound = 0;
    int unbound = 0;
};

// Runs what the tag changes posted to the GUI thread.
inline void RunGuiCalls() { GuiCallQueue::Instance().RunAll(); }

} // namespace ObjectsTest
