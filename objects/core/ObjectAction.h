#pragma once
// An action object of a screen object: the helper that reacts to the object's own tag, and the
// press and release actions of clickable objects.

#include <cstdint>

class ObjectAction {
public:
    virtual ~ObjectAction() = default;
    virtual bool Execute(intptr_t a, intptr_t b) = 0;
    // Whether the action may run while its object is being destroyed (a held object's release).
    // Actions that hand their object to work of a later frame step say no: the object would be
    // gone when that work runs.
    virtual bool RunsWhenOwnerGoes() const { return true; }
};
