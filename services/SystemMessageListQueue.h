#pragma once
// What the reporting threads hand to the GUI thread's side of the message list: the pop-up queue
// (a ring of 20 records: the one the pop-up shows, then those waiting) and the requests that a
// message makes of the windows. Reporting threads only append; the GUI thread takes the requests
// and walks the queue. One short lock guards it all, and nothing outside is called while it is
// held. Records beyond the ring's capacity are dropped and counted.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

class CGUICompositeObject;

struct SystemMessageRecord {
    CGUICompositeObject* parent = nullptr;
    uint16_t id = 0;
    std::string text;
    int32_t level = 0;   // 0 info, 1 warning, 2 error
    uint32_t action = 0; // SystemMessage::Action
    uint64_t serial = 0; // which message this is: the confirmation list takes each one once
    // The open keyboard that reported it about its entry; none for every other message. Such a
    // message stands for the keyboard's state: it waits once, and goes when the keyboard goes.
    const void* owner = nullptr;
};

class SystemMessageListQueue {
public:
    static constexpr size_t Capacity = 20;

    // What the GUI thread is asked to do since it last looked.
    struct Requests {
        // A message that stops the runtime emptied the queue: the pop-up shows the queue's front
        // again, or closes.
        bool queueEmptied = false;
        // The fatal-error window to open (the first such message while none is wanted).
        std::optional<SystemMessageRecord> fatalWindow;
        bool Any() const { return queueEmptied || fatalWindow.has_value(); }
    };

    enum class Appended {
        Opened,  // the queue was empty: a pop-up is to show the record
        Queued,  // behind others
        Dropped, // the queue is full
        Standing, // the same message of the same keyboard stands or waits already
    };

    // --- reporting threads ---
    // Gives the record its serial number.
    Appended AppendForPopup(SystemMessageRecord& record);
    // Takes every record of the owner off, the shown one included.
    void DropOwned(const void* owner);
    // Empties the queue; true when the fatal-error window is to open for this record (none is
    // wanted yet).
    bool EmptyForFatal(SystemMessageRecord& record);
    // Records dropped because the queue was full, since the list was made.
    uint64_t DroppedCount() const;

    // --- GUI thread ---
    Requests TakeRequests();
    std::optional<SystemMessageRecord> Front() const;
    // Takes the record off when it is still the front (the pop-up showed it) and answers the new
    // front.
    std::optional<SystemMessageRecord> PopFrontIf(uint64_t serial);
    size_t Count() const;
    void Clear();
    // The fatal-error window closed: the next such message opens one again.
    void FatalWindowClosed();

private:
    void ClearLocked();
    bool HoldsLocked(const SystemMessageRecord& record) const;

    mutable std::mutex m_lock;
    std::array<SystemMessageRecord, Capacity> m_ring;
    size_t m_first = 0;
    size_t m_count = 0;
    uint64_t m_nextSerial = 1;
    uint64_t m_dropped = 0;
    bool m_fatalWindowWanted = false; // asked for and not closed yet
    Requests m_requests;
};
