#pragma once
// What a keyboard tells the object that opened it once the entry ends: accepted (the value holds
// the entry) or cancelled. The opener hands it with the opening and must outlive the keyboard's
// entry; the keyboard tells it once and forgets it. GUI thread only.

class KeyboardCompletion {
public:
    virtual ~KeyboardCompletion() = default;
    virtual void Accepted() = 0;
    virtual void Cancelled() = 0;
};
