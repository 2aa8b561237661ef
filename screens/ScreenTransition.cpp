/*
 * Turns a transition type and the rectangles of two screens into a plan: which object moves, from
 * where to where, and where the others are put. Three small builders fill the fields that a group
 * of types shares, and PlanTransition adds the placements of the single type. Planning is pure
 * arithmetic and touches no object; TransitionPlaceOf supplies the rectangles and
 * MoveTransitionObject applies a position.
 */
#include "screens/ScreenTransition.h"

#include "platform/kit/CGUIObject.h"

#include <algorithm>

namespace {

TransitionPlan SlideNewIn(std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey)
{
    TransitionPlan plan;
    plan.moved = TransitionPlan::Moved::NewScreen;
    plan.startX = sx;
    plan.startY = sy;
    plan.endX = ex;
    plan.endY = ey;
    return plan;
}

TransitionPlan SlideOldOut(std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey)
{
    TransitionPlan plan = SlideNewIn(sx, sy, ex, ey);
    plan.moved = TransitionPlan::Moved::OldScreen;
    return plan;
}

TransitionPlan MoveContainer(std::int32_t sx, std::int32_t sy, std::int32_t ex, std::int32_t ey)
{
    TransitionPlan plan = SlideNewIn(sx, sy, ex, ey);
    plan.moved = TransitionPlan::Moved::Container;
    // Both screens get new places inside the container, so every container plan sets this.
    plan.placesNew = true;
    return plan;
}

} // namespace

TransitionPlan PlanTransition(int type, std::int32_t w, std::int32_t h, const TransitionScreen& n,
                              const TransitionScreen& o)
{
    const std::int32_t x = std::min(n.x, o.x);
    TransitionPlan plan;
    switch (type) {
    case 1:
        return SlideNewIn(-n.width, 0, 0, 0);
    case 2:
        // With w = 800 and a new screen 600 wide it slides from x = 800 to 200 and ends flush with
        // the right edge.
        return SlideNewIn(w, 0, w - n.width, 0);
    case 3:
        return SlideNewIn(0, -n.height, 0, 0);
    case 4:
        return SlideNewIn(0, h, 0, h - n.height);
    case 5:
        plan = SlideOldOut(x, 0, -o.width, 0);
        plan.placesNew = true;
        plan.newX = w - n.width;
        plan.newY = n.y;
        return plan;
    case 6:
        return SlideOldOut(w - o.width, 0, n.width, 0);
    case 7:
        // The taller screen sets the distance: with heights 100 and 480 the old screen ends at y =
        // -480.
        plan = SlideOldOut(x, 0, x, -std::max(o.height, n.height));
        plan.placesNew = true;
        plan.newX = n.x;
        plan.newY = h - n.height;
        return plan;
    case 8:
        return SlideOldOut(x, h - o.height, x, n.height);
    case 9:
        // With both screens and the display 800 wide the container runs from 0 to -800. The new
        // screen sits at 800 inside it and so ends at display position 0.
        plan = MoveContainer(x, 0, w - o.width - n.width, 0);
        plan.newX = o.width;
        break;
    case 10:
        // The mirror image of type 9: at those sizes the container starts at -800 with the old
        // screen at 800 inside, so the old one is seen first.
        plan = MoveContainer(w - o.width - n.width, 0, 0, 0);
        plan.oldX = n.width;
        break;
    case 11:
        plan = MoveContainer(0, 0, 0, h - o.height - n.height);
        plan.oldX = o.x;
        plan.newX = n.x;
        plan.newY = o.height;
        break;
    case 12:
        plan = MoveContainer(0, h - o.height - n.height, 0, 0);
        plan.newX = n.x;
        plan.oldX = o.x;
        plan.oldY = n.height;
        break;
    default:
        // Start and end are equal, so the container does not move.
        plan = MoveContainer(x, 0, x, 0);
        break;
    }
    // Along the direction of movement the sizes add up; across it the larger one counts.
    const bool vertical = type == 11 || type == 12;
    plan.containerWidth = vertical ? std::max(o.width, n.width) : o.width + n.width;
    plan.containerHeight = vertical ? o.height + n.height : std::max(o.height, n.height);
    // Both screens lie on top of each other here, so the larger size is enough in both directions.
    if (type > 12) {
        plan.containerWidth = std::max(o.width, n.width);
        plan.containerHeight = std::max(o.height, n.height);
    }
    return plan;
}

TransitionScreen TransitionPlaceOf(const CGUIObject& object)
{
    return {object.GetRelXPos(), object.GetRelYPos(), object.GetWidth(), object.GetHeight()};
}

void MoveTransitionObject(CGUIObject& object, std::int32_t x, std::int32_t y)
{
    object.SetXPos(x);
    object.SetYPos(y);
}
