/*
 * Searches a vector of borrowed pointers whose back is the top pop-up; nothing here deletes a
 * control.
 */
#include "screens/PopupStack.h"

#include "objects/containers/SubscribedControl.h"

#include <algorithm>

bool PopupStack::Contains(const SubscribedControl* popup) const
{
    return std::find(m_popups.begin(), m_popups.end(), popup) != m_popups.end();
}

SubscribedControl* PopupStack::TopKeyboard() const
{
    SubscribedControl* top = Top();
    return top != nullptr && top->IsKeyboard() ? top : nullptr;
}

SubscribedControl* PopupStack::TopDialog() const
{
    const std::size_t n = m_popups.size();
    // Depth 1 is the top. With a dialog under two keyboards the loop stops after the keyboards and
    // the answer is null.
    for (std::size_t depth = 1; depth <= 2 && depth <= n; ++depth) {
        if (m_popups[n - depth]->IsDialog()) {
            return m_popups[n - depth];
        }
    }
    return nullptr;
}

bool PopupStack::Remove(const SubscribedControl* popup)
{
    const auto found = std::find(m_popups.begin(), m_popups.end(), popup);
    if (found == m_popups.end()) {
        return false;
    }
    // Must be worked out before the erase, which invalidates the iterator.
    const bool wasTop = found + 1 == m_popups.end();
    m_popups.erase(found);
    return wasTop;
}
