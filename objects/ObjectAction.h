#pragma once
// An action object of a screen object: the helper that reacts to the object's own tag, and the
// press and release actions of clickable objects.

#include <cstdint>

class ObjectAction {
public:
    virtual ~ObjectAction() = default;
    virtual bool Execute(intptr_t a, intptr_t b) = 0;
};
