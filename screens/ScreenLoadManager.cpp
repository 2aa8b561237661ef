#include "screens/ScreenLoadManager.h"

#include "objects/SubscribedControl.h"
#include "screens/ScreenProjectAbs.h"

#include <algorithm>

ScreenLoadManager::ScreenLoadManager(ScreenProjectAbs& project, const ObjectReaderTable& readers,
                                     CGUICompositeObject& screens)
    : m_project(project), m_screens(screens), m_foreground(project, readers), m_background(project, readers)
{
}

// The kept screens are kit children of the screen manager, which deletes them.
ScreenLoadManager::~ScreenLoadManager() = default;

SubscribedControl* ScreenLoadManager::FindCached(std::uint16_t screenId) const
{
    const auto found = std::find_if(m_kept.begin(), m_kept.end(),
                                    [screenId](const SubscribedControl* s) { return s->GetId() == screenId; });
    return found == m_kept.end() ? nullptr : *found;
}

SubscribedControl* ScreenLoadManager::GetScreen(std::uint16_t screenId, bool& fromCache)
{
    fromCache = false;
    if (SubscribedControl* kept = FindCached(screenId)) {
        fromCache = true;
        return kept;
    }
    std::erase(m_queue, screenId);
    std::unique_ptr<SubscribedControl> screen;
    if (m_background.GetLoadingId() == screenId) {
        screen = m_background.ForceLoadScreenNow(screenId);
    } else {
        screen = m_foreground.ForceLoadScreenNow(screenId);
    }
    if (!screen) {
        return nullptr;
    }
    SubscribedControl* added = screen.release();
    Keep(added);
    return added;
}

void ScreenLoadManager::Keep(SubscribedControl* screen)
{
    screen->SetInvisible(true);
    m_screens.AddObject(screen);
    m_kept.push_back(screen);
}

void ScreenLoadManager::MarkUsed(SubscribedControl* screen)
{
    const auto found = std::find(m_kept.begin(), m_kept.end(), screen);
    if (found != m_kept.end()) {
        m_kept.erase(found);
        m_kept.push_back(screen);
    }
}

void ScreenLoadManager::Discard(SubscribedControl* screen)
{
    const auto found = std::find(m_kept.begin(), m_kept.end(), screen);
    if (found != m_kept.end()) {
        m_kept.erase(found);
        m_discarded.push_back(screen);
    }
}

std::size_t ScreenLoadManager::Limit() const
{
    const int count = m_project.GetScreenCacheMaxCount();
    return count < 0 ? m_kept.size() : static_cast<std::size_t>(count);
}

void ScreenLoadManager::ReleaseDiscarded(const SubscribedControl* keep, const SubscribedControl* keepToo)
{
    const auto kept = [&](const SubscribedControl* s) { return s == keep || s == keepToo; };
    for (std::size_t i = 0; m_kept.size() > Limit() && i < m_kept.size();) {
        if (kept(m_kept[i])) {
            ++i;
            continue;
        }
        m_discarded.push_back(m_kept[i]);
        m_kept.erase(m_kept.begin() + static_cast<std::ptrdiff_t>(i));
    }
    std::vector<SubscribedControl*> waiting;
    for (SubscribedControl* screen : m_discarded) {
        if (kept(screen)) {
            waiting.push_back(screen);
        } else {
            delete screen;
        }
    }
    m_discarded = std::move(waiting);
}

void ScreenLoadManager::SetQueue(std::vector<std::uint16_t> screenIds)
{
    m_queue.assign(screenIds.begin(), screenIds.end());
}

void ScreenLoadManager::ClearQueue()
{
    m_queue.clear();
}

bool ScreenLoadManager::ProcessQueue()
{
    if (!m_background.IsLoading()) {
        // A queued screen that is kept already costs a pass of its own, as a request does.
        if (m_queue.empty()) {
            return false;
        }
        const std::uint16_t next = m_queue.front();
        m_queue.pop_front();
        if (next == 0xFFFF || FindCached(next) != nullptr) {
            return true;
        }
        if (std::unique_ptr<SubscribedControl> screen = m_background.DoLoadScreen(next)) {
            Keep(screen.release());
        }
        return true;
    }
    const auto id = static_cast<std::uint16_t>(m_background.GetLoadingId());
    if (std::unique_ptr<SubscribedControl> screen = m_background.DoLoadScreen(id)) {
        Keep(screen.release());
    }
    return true;
}
