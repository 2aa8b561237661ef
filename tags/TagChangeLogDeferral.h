#pragma once
// Holds back the user-action-log lines of tag changes made on this thread while it lives, so
// that a change becomes a log line only once it is known to have taken effect: an entry written
// to the PLC is logged after the write succeeded, and one the PLC did not take is put back and
// never logged. Only changes of the named tags are held; other tags log as usual. Deferrals nest
// (the innermost one holds); one left without Commit drops what it held.

#include <functional>
#include <vector>

class TagValue;

class TagChangeLogDeferral {
public:
    explicit TagChangeLogDeferral(std::vector<const TagValue*> tags);
    ~TagChangeLogDeferral();
    TagChangeLogDeferral(const TagChangeLogDeferral&) = delete;
    TagChangeLogDeferral& operator=(const TagChangeLogDeferral&) = delete;

    // Called by the tag setters: true when this thread's deferral took the line (it runs at
    // Commit or never); false when the line is to be written now.
    static bool Defer(const TagValue& tag, std::function<void()> line);

    // Writes the held lines of the tags that `took` answers true for, in their order, and
    // drops the others. Runs on the deferring thread after the deferral stopped holding.
    void Commit(const std::function<bool(const TagValue*)>& took);

private:
    struct Held {
        const TagValue* tag;
        std::function<void()> line;
    };
    void Stop();

    std::vector<const TagValue*> m_tags;
    std::vector<Held> m_held;
    TagChangeLogDeferral* m_outer = nullptr;
    bool m_active = true;
};
