#pragma once
// The item pages of an object record (frame holders, text holders and picture items, laid out
// by the header's item kind), read after the kind's own record.

struct SerializedItemContext;
class BoundItem;
class ProjectStream;
class ScreenObjectCommon;

// Adds `pages` item pages to the object; the last item added, or null.
BoundItem* ReadItemPages(ProjectStream& stream, ScreenObjectCommon& object, const SerializedItemContext& context,
                         int pages);
