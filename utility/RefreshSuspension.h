#pragma once
// Where the data model's "suspend refresh" and "resume refresh" notifications end: the drawing
// front installs itself while a renderer is installed, so that a value's notification reaches the
// screen's refresh (posted to the GUI thread by the update observer). Without one nothing happens.

#include "platform/os/Replaceable.h"

class RefreshSuspensionAbs {
public:
    virtual ~RefreshSuspensionAbs() = default;
    virtual void SuspendRefresh() = 0;
    virtual void ResumeRefresh() = 0;
};

class RefreshSuspensionNull final : public RefreshSuspensionAbs {
public:
    void SuspendRefresh() override {}
    void ResumeRefresh() override {}
};

using RefreshSuspensionSlot = Os::Replaceable<RefreshSuspensionAbs, RefreshSuspensionNull>;
