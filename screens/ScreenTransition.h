#pragma once
// Where the screens of an animated change start and end. Types 1 to 4 slide the new screen in
// from the left, right, top and bottom; 5 to 8 slide the old screen out to the left, right, top
// and bottom from over the new one; 9 to 12 put both side by side in a container that moves
// left, right, up and down. Positions are 16.16 values relative to the screen manager.

#include <cstdint>

class CGUIObject;

struct TransitionScreen {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The place and size of a kit object relative to its parent.
TransitionScreen TransitionPlaceOf(const CGUIObject& object);
// Moves a kit object to a place relative to its parent.
void MoveTransitionObject(CGUIObject& object, std::int32_t x, std::int32_t y);

struct TransitionPlan {
    enum class Moved { NewScreen, OldScreen, Container };

    Moved moved = Moved::NewScreen;
    std::int32_t startX = 0;
    std::int32_t startY = 0;
    std::int32_t endX = 0;
    std::int32_t endY = 0;
    // Where the screen that does not move is put (types 5 to 8), or both screens' places inside
    // the container (types 9 and above), which has the size given.
    std::int32_t newX = 0;
    std::int32_t newY = 0;
    std::int32_t oldX = 0;
    std::int32_t oldY = 0;
    bool placesNew = false;
    std::int32_t containerWidth = 0;
    std::int32_t containerHeight = 0;
};

// type 1 to 12; any higher type puts both screens at (0, 0) in a container that stays in place.
TransitionPlan PlanTransition(int type, std::int32_t displayWidth, std::int32_t displayHeight,
                              const TransitionScreen& newScreen, const TransitionScreen& oldScreen);
