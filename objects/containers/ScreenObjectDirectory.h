#pragma once
// The screen's objects by type id, in registration order, for the special functions' look-ups
// and the screen's broadcasts. The objects belong to the screen's kit composite; the directory
// only points to them. Value pictures of types 1004 and 1005 share the key 9001.

#include <cstdint>
#include <deque>
#include <functional>
#include <unordered_map>
#include <vector>

class ScreenObjectInterface;
class SubscribedControl;

class ScreenObjectDirectory {
public:
    static constexpr uint16_t kValuePictureKey = 9001;

    explicit ScreenObjectDirectory(SubscribedControl* owner);
    ScreenObjectDirectory(const ScreenObjectDirectory&) = delete;
    ScreenObjectDirectory& operator=(const ScreenObjectDirectory&) = delete;

    void Register(uint16_t typeId, ScreenObjectInterface* object);
    void Clear();

    // The objects of a key in registration order; empty when none.
    const std::deque<ScreenObjectInterface*>& ObjectsOf(uint16_t key) const;
    bool HasKey(uint16_t key) const { return m_entries.contains(key); }
    // Every object of every key; the objects of one key in registration order.
    void ForEach(const std::function<void(ScreenObjectInterface&)>& call) const;

    ScreenObjectInterface* FindFirst(uint16_t key, const std::function<bool(ScreenObjectInterface&)>& match) const;
    ScreenObjectInterface* FindByObjectId(uint16_t key, int32_t objectId) const;
    // Only 0xFFFF finds anything: the first viewer.
    ScreenObjectInterface* FindHtmlViewer(uint32_t id) const;
    // The player with that id, or the first for 0xFFFF.
    ScreenObjectInterface* FindVideoPlayer(int32_t objectId) const;
    // The value picture (key 9001) or input picture (1010) that shows or edits the tag; with
    // preferDirect one with the direct-entry flag wins, else the first that shows it.
    ScreenObjectInterface* FindTagPicture(uint16_t key, uint32_t tagId, bool preferDirect) const;

    void CollectButtonTargets(std::vector<uint32_t>& targets) const;
    void Collect(uint16_t key, std::vector<ScreenObjectInterface*>& objects) const;
    // Screen buttons show page 1 while their target is the current screen, then re-evaluate
    // their states.
    void UpdateNavigationStates(uint16_t currentScreenId) const;

    SubscribedControl* GetOwner() const { return m_owner; }

private:
    std::unordered_map<uint16_t, std::deque<ScreenObjectInterface*>> m_entries;
    SubscribedControl* m_owner;
};
