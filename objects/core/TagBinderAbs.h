#pragma once
// The container that registers the tag observers of the objects it holds (a screen, pop-up or
// composite control): binding a tag goes through it so that it can count the screen's tags in
// and out of the subscriptions.

class TagValue;
class UpdateObserver;

class TagBinderAbs {
public:
    virtual ~TagBinderAbs() = default;
    virtual void AddTagObserver(TagValue* tag, UpdateObserver* observer) = 0;
    virtual void RemoveTagObserver(TagValue* tag, UpdateObserver* observer) = 0;
};
