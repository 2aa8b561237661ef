/*
 * Keeps pointers to a screen's objects in one list per type key and answers look-ups by walking
 * the list of a key. Registration order decides which object wins when several match. The look-ups
 * by object id, video player and custom condition share one first-match search, while the tag
 * look-up ranks its matches itself. Navigation updates also reach into the message screens opened
 * by pictures on this screen, through their own directories.
 */
#include "objects/containers/ScreenObjectDirectory.h"

#include "objects/actions/ClickableObjectBase.h"
#include "objects/actions/ScreenActions.h"
#include "objects/containers/SubscribedControl.h"
#include "objects/core/ScreenObjectInterface.h"
#include "project/ScreenObjectTypes.h"
#include "tags/DisplayableValue.h"
#include "tags/TagRegistry.h"

namespace {

constexpr uint16_t kScreenButton = 1000;
constexpr uint16_t kHtmlViewer = 1023;
constexpr uint16_t kVideoPlayer = 1021;

TagValue* TagOf(const DisplayableValue* holder) { return holder != nullptr ? holder->GetValue() : nullptr; }

} // namespace

ScreenObjectDirectory::ScreenObjectDirectory(SubscribedControl* owner) : m_owner(owner)
{
    // With one entry allowed per bucket and at least 11 buckets, 11 different keys fit before the
    // table has to grow.
    m_entries.max_load_factor(1.0f);
    m_entries.rehash(11);
}

void ScreenObjectDirectory::Register(uint16_t typeId, ScreenObjectInterface* object)
{
    // Both types are filed under 9001 alone, so a look-up with 1004 or 1005 itself finds nothing.
    const uint16_t key = typeId == 1004 || typeId == 1005 ? kValuePictureKey : typeId;
    m_entries[key].push_back(object);
}

void ScreenObjectDirectory::Clear() { m_entries.clear(); }

const std::deque<ScreenObjectInterface*>& ScreenObjectDirectory::ObjectsOf(uint16_t key) const
{
    // A shared empty list lets the method return a reference for an unknown key too. A reference
    // to a real list ends with Clear.
    static const std::deque<ScreenObjectInterface*> none;
    const auto it = m_entries.find(key);
    return it == m_entries.end() ? none : it->second;
}

void ScreenObjectDirectory::ForEach(const std::function<void(ScreenObjectInterface&)>& call) const
{
    // The callback must not register objects or clear the directory, as that would invalidate the
    // iterators in use here. The order of the keys is unspecified.
    for (const auto& [key, objects] : m_entries) {
        for (ScreenObjectInterface* object : objects) {
            call(*object);
        }
    }
}

ScreenObjectInterface* ScreenObjectDirectory::FindFirst(uint16_t key,
                                                        const std::function<bool(ScreenObjectInterface&)>& match) const
{
    for (ScreenObjectInterface* object : ObjectsOf(key)) {
        if (match(*object)) {
            return object;
        }
    }
    return nullptr;
}

ScreenObjectInterface* ScreenObjectDirectory::FindByObjectId(uint16_t key, int32_t objectId) const
{
    return FindFirst(key, [objectId](ScreenObjectInterface& o) { return o.GetObjectId() == objectId; });
}

ScreenObjectInterface* ScreenObjectDirectory::FindHtmlViewer(uint32_t id) const
{
    const auto& viewers = ObjectsOf(kHtmlViewer);
    return id == 0xFFFF && !viewers.empty() ? viewers.front() : nullptr;
}

ScreenObjectInterface* ScreenObjectDirectory::FindVideoPlayer(int32_t objectId) const
{
    return FindFirst(kVideoPlayer,
                     [objectId](ScreenObjectInterface& o) { return objectId == 0xFFFF || o.GetObjectId() == objectId; });
}

ScreenObjectInterface* ScreenObjectDirectory::FindTagPicture(uint16_t key, uint32_t tagId, bool preferDirect) const
{
    const TagValue* tag = TagRegistry::Instance().Find(tagId);
    // This return is needed: TagOf gives null for an object without a tag, which would otherwise
    // equal the null tag and match.
    if (tag == nullptr) {
        return nullptr;
    }
    ScreenObjectInterface* candidate = nullptr;
    for (ScreenObjectInterface* object : ObjectsOf(key)) {
        const TagValue* current = TagOf(object->GetTagRef());
        const TagValue* previous = TagOf(object->GetPreviousTagRef());
        // A match on the previous tag wins at once, whatever preferDirect says.
        if (previous == tag) {
            return object;
        }
        // Remembers the first object showing the tag in case none has the direct-entry flag. If A
        // shows it without the flag and B with it, B is returned; without B, A is.
        if (candidate == nullptr && current == tag) {
            candidate = object;
        }
        if (current == tag && (!preferDirect || object->HasDirectEntry())) {
            return object;
        }
    }
    return preferDirect ? candidate : nullptr;
}

void ScreenObjectDirectory::CollectButtonTargets(std::vector<uint32_t>& targets) const
{
    for (ScreenObjectInterface* object : ObjectsOf(kScreenButton)) {
        // Appends to what the caller's list already holds, one entry per button, so equal targets
        // appear repeatedly.
        targets.push_back(object->GetReleaseTarget());
    }
}

void ScreenObjectDirectory::Collect(uint16_t key, std::vector<ScreenObjectInterface*>& objects) const
{
    const auto& found = ObjectsOf(key);
    objects.reserve(objects.size() + found.size());
    objects.insert(objects.end(), found.begin(), found.end());
}

void ScreenObjectDirectory::UpdateNavigationStates(uint16_t currentScreenId) const
{
    for (ScreenObjectInterface* object : ObjectsOf(kScreenButton)) {
        object->ShowPage(object->GetReleaseTarget() == currentScreenId ? 1 : 0);
        object->UpdateStates(nullptr, true);
    }
    // The screen buttons of the message screens that the command pictures show.
    for (ScreenObjectInterface* object : ObjectsOf(ScreenObjectType::MessageScreenPicture)) {
        auto* picture = dynamic_cast<ClickableObjectBase*>(object->GetKitObject());
        auto* action = picture != nullptr ? dynamic_cast<MessageScreenAction*>(picture->GetReleaseAction()) : nullptr;
        auto* message = action != nullptr ? dynamic_cast<SubscribedControl*>(action->GetMessageScreen()) : nullptr;
        // A picture that opens the very screen owning this directory is skipped, since the call
        // would otherwise come back here without end.
        if (message != nullptr && message != m_owner) {
            message->UpdateNavigationStates(currentScreenId);
        }
    }
}
