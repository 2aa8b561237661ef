#pragma once
// The pop-ups open above the current main screen, bottom first: dialogs and keyboards, each a
// kit child of the screen manager while open. Only the top one is closed by the closing
// operations; Remove takes one out wherever it stands. It grows without a fixed limit. GUI
// thread only.

#include <cstddef>
#include <vector>

class SubscribedControl;

class PopupStack {
public:
    bool IsEmpty() const { return m_popups.empty(); }
    std::size_t Count() const { return m_popups.size(); }
    // Null when n is out of range.
    SubscribedControl* At(std::size_t n) const { return n < m_popups.size() ? m_popups[n] : nullptr; }
    SubscribedControl* Top() const { return m_popups.empty() ? nullptr : m_popups.back(); }
    bool Contains(const SubscribedControl* popup) const;
    // The top pop-up when it is a keyboard.
    SubscribedControl* TopKeyboard() const;
    // The top pop-up when it is a dialog, else the one just below it when that is a dialog (a
    // keyboard may sit on its dialog); nothing deeper.
    SubscribedControl* TopDialog() const;

    void Push(SubscribedControl* popup) { m_popups.push_back(popup); }
    // Takes out the first match; true when it was the top one.
    bool Remove(const SubscribedControl* popup);

private:
    std::vector<SubscribedControl*> m_popups;
};
