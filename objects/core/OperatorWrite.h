#pragma once
// What the operator gives tags by touching a control (a step key, a slider, a button's tag
// action, a list's choice, a graph's axis range) is written to the tags' PLCs at once, as a typed
// value is: a value a PLC did not take is put back, logs no change, is never written later, and
// the operator reads "The value entered could not be written to the PLC". Set for the
// communication's next cycle instead, a touch while the PLC was away showed and logged a value
// that the PLC got only when it came back, over whatever it held by then.
//
// One object serves one touch, which may write many times (a slider's drag, a pinch, a press and
// its release): after the first write a PLC did not take, the rest of the touch tries nothing and
// says nothing more, so that a drag with the PLC away gives one message and does not wait for the
// PLC at every step. GUI thread only.

#include <functional>
#include <vector>

class TagValue;

class OperatorWrite {
public:
    // Sets the tag's new value with its typed setter: false when the tag's own check refuses it.
    using Setter = std::function<bool(TagValue&)>;
    struct Change {
        TagValue* tag;
        Setter set;
    };
    enum class Outcome {
        // Every tag holds its new value already: nothing is written (as a plain assignment of the
        // same value queued nothing).
        Unchanged,
        // A tag's own check refused its value: nothing is written, nothing said.
        Refused,
        // Every PLC took its values; the tags hold them and their changes are logged.
        Written,
        // A PLC did not take its values: every tag holds its old value and the operator is told.
        NotWritten,
        // This touch was not written before: nothing is tried.
        Withheld,
    };

    // The next write starts a new touch: it is tried again.
    void NewTouch() { m_refused = false; }
    bool WasRefused() const { return m_refused; }

    // Writes the changes in one assign-and-write. `evenUnchanged` writes values the tags hold
    // already too (a command bit the PLC may have cleared since it was last read).
    Outcome Write(const std::vector<Change>& changes, bool evenUnchanged = false);

    // A touch that writes once (a button's release, a step key).
    static Outcome Once(const std::vector<Change>& changes, bool evenUnchanged = false);

private:
    bool m_refused = false;
};
