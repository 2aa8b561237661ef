#pragma once
// Small numbered requests for the GUI thread: each names a handler by its kind (0-12) and gives it
// an object and a value. Any thread posts; a request equal (kind, object, value) to one still
// pending is not added again; a poster can cancel its request until it runs; the message pump
// runs the pending requests on every pass once a main screen is shown.
//
// The handlers run outside the queue's lock, so a handler may post (the request runs on the next
// pass) and cancel (only what is still queued: the requests of the pass run), and posters on other
// threads never wait for a handler. A handler that throws is reported through the system messages
// and the requests behind it still run; only the runtime's fatal error (ShutDownError) leaves the
// pass.
//
// A request for a screen object is posted with the object's lifetime token (GuiRequestTarget, or
// a token its holder kept): once the object is deleted the request is dropped instead of run, so
// a screen that goes while its objects' requests wait (a handler earlier in the same pass may be
// the one that deletes it) leaves nothing behind that points into it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace GuiRequest {

enum Kind : int32_t {
    NotifyConversionChanged = 0,
    RefreshTable = 1,
    RunObjectRequest = 2,
    ChangeLanguage = 3,
    // 4 has no handler and is never posted.
    SubScreenScrollEnd = 5,
    ObjectRestore = 6,
    ScreenOrObjectUpdate = 7,
    UpdateClock = 8,
    SubScreenShowPage = 9,
    OpenVideo = 10,
    PostSystemMessageText = 11,
    RefreshTableFull = 12,
};

inline constexpr int32_t kCancelled = -1;
inline constexpr size_t kKindCount = 13;

} // namespace GuiRequest

class GuiRequestTarget;

class GuiRequestQueue {
public:
    using Handler = std::function<void(void* object, int32_t value)>;
    using Handlers = std::array<Handler, GuiRequest::kKindCount>;

    struct Request {
        int32_t kind = GuiRequest::kCancelled;
        void* object = nullptr;
        int32_t value = 0;
        uint8_t flag = 0;
        // Set for a screen object's request: the request is dropped once the token expired.
        bool watched = false;
        std::weak_ptr<const void> lifetime;
    };

    GuiRequestQueue();
    explicit GuiRequestQueue(Handlers handlers);

    // Installs the handler table (the GUI runner fills it once it exists).
    void SetHandlers(Handlers handlers);

    // The position of the request in the pending list: an equal pending request answers its own
    // position (the flag is not compared). A kind without a handler slot (outside 0-12, or 4) is
    // refused with the position of the end, and nothing is added.
    size_t Post(int32_t kind, uint8_t flag, void* object, int32_t value);
    // The same for a screen object: the request holds the target's lifetime token and is dropped
    // when the target is deleted before it ran.
    size_t Post(int32_t kind, uint8_t flag, GuiRequestTarget& target, int32_t value);
    // For a holder that kept the target's token while it kept the pointer: nothing is posted when
    // the target is already gone.
    size_t Post(int32_t kind, uint8_t flag, GuiRequestTarget* target, const std::weak_ptr<const void>& lifetime, int32_t value);
    // Voids every pending request with that kind, object and value; false when none was pending.
    bool Cancel(int32_t kind, void* object, int32_t value);
    // Voids the request at a position Post answered; a position beyond the end is ignored. The
    // position is valid only until the next RunPending.
    void CancelAt(size_t index);

    // GUI thread: runs the pending requests in posting order, unless no main screen is shown
    // (then they wait). Answers how many handlers ran.
    size_t RunPending(bool mainScreenShown);

    size_t PendingCount() const;
    std::vector<Request> Pending() const;

private:
    static bool IsPostable(int32_t kind);
    size_t Add(Request request);
    static bool Matches(const Request& pending, int32_t kind, const void* object, int32_t value);
    static bool IsGone(const Request& request);

    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    Handlers m_handlers;
};
