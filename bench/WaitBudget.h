#pragma once
// One deadline over all the waits of a benchmark on something outside its thread (a server, a
// writer thread, a child process, a camera): each wait is bounded by its own limit and by what is
// left of the whole, so that a benchmark whose every answer comes just within its own limit still
// ends below bench/report.sh's limit for the program. A wait that runs out says which bound it met.

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

class WaitBudget {
public:
    using Clock = std::chrono::steady_clock;

    explicit WaitBudget(std::chrono::seconds total) : m_total(total), m_end(Clock::now() + total) {}

    // Whether the deadline has passed.
    bool Spent() const { return Clock::now() >= m_end; }

    // What the deadline says when it has passed ("" before).
    std::string SpentFault() const
    {
        return Spent() ? "the " + std::to_string(m_total.count()) + " s for all of its waits ran out" : std::string();
    }

    // Waits for `ready`, looking every `every`, for at most `limit` and not past the deadline; ""
    // when it came, else the bound that ran out ("within 5 s", "before the 600 s ... ran out").
    template <class Ready>
    std::string Wait(Ready&& ready, std::chrono::seconds limit,
                     Clock::duration every = std::chrono::microseconds(200)) const
    {
        const Clock::time_point end = std::min(Clock::now() + limit, m_end);
        while (!ready()) {
            if (Clock::now() >= end) {
                return Spent() ? "before " + SpentFault() : "within " + std::to_string(limit.count()) + " s";
            }
            std::this_thread::sleep_for(every);
        }
        return {};
    }

    // The end of a wait of at most `limit` begun now.
    Clock::time_point EndOf(std::chrono::seconds limit) const { return std::min(Clock::now() + limit, m_end); }

private:
    std::chrono::seconds m_total;
    Clock::time_point m_end;
};
