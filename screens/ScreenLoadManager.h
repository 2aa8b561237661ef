#pragma once
// Where main screens come from: the screens loaded so far, kept as hidden kit children of the
// screen manager for the next change (at most the configured count, the least recently shown
// leave first, never the one shown), the foreground loader of a change and the background queue
// that reads queued screens one record per GUI-loop step. GUI thread only.

#include "screens/ScreenLoader.h"

#include <cstdint>
#include <deque>
#include <vector>

class CGUICompositeObject;
class ScreenProjectAbs;
class SubscribedControl;

class ScreenLoadManager {
public:
    ScreenLoadManager(ScreenProjectAbs& project, const ObjectReaderTable& readers, CGUICompositeObject& screens);
    ~ScreenLoadManager();
    ScreenLoadManager(const ScreenLoadManager&) = delete;
    ScreenLoadManager& operator=(const ScreenLoadManager&) = delete;

    // The kept screen, else the screen read now (the queued loads of the id are dropped; a
    // background load of it is finished). Null when it could not be read (reported).
    SubscribedControl* GetScreen(std::uint16_t screenId, bool& fromCache);
    // The screen is shown: it leaves last.
    void MarkUsed(SubscribedControl* screen);
    // The screen is no longer kept (a reload reads it anew); it goes at the next release.
    void Discard(SubscribedControl* screen);
    // Deletes the discarded screens and those beyond the count, except the ones given.
    void ReleaseDiscarded(const SubscribedControl* keep, const SubscribedControl* keepToo);

    // Replaces the background queue; kept screens and 0xFFFF are skipped when their turn comes.
    void SetQueue(std::vector<std::uint16_t> screenIds);
    // One slice of the background loading; true when it did work.
    bool ProcessQueue();
    void ClearQueue();

    // What both loaders add to every screen's reading environment.
    void SetEnvironmentCompletion(const std::function<void(ObjectReadEnvironment&)>& complete)
    {
        m_foreground.SetEnvironmentCompletion(complete);
        m_background.SetEnvironmentCompletion(complete);
    }

    SubscribedControl* FindCached(std::uint16_t screenId) const;
    std::size_t GetCachedCount() const { return m_kept.size(); }
    std::size_t GetQueuedCount() const { return m_queue.size(); }
    bool IsLoadingInBackground() const { return m_background.IsLoading(); }

private:
    void Keep(SubscribedControl* screen);
    std::size_t Limit() const;

    ScreenProjectAbs& m_project;
    CGUICompositeObject& m_screens;
    ScreenLoader m_foreground;
    ScreenLoader m_background;
    // Least recently shown first.
    std::vector<SubscribedControl*> m_kept;
    std::vector<SubscribedControl*> m_discarded;
    std::deque<std::uint16_t> m_queue;
};
