#pragma once
// The error reports of one communication and its error counters. Errors reach the manager's
// observers on transitions only: the first failure after a success, or a text other than the
// one told last; never while reporting is disabled or the communication may not report (off,
// quiet, stopping), and then they are not remembered, so that the next failure is told once
// reporting is back. The failure counter and the last error code are published to their
// special tags (kinds 3 and 2).

#include "platform/lq/DataModel.h"
#include "platform/lq/ErrorHub.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lq::detail {

class ErrorReporter {
public:
    explicit ErrorReporter(std::shared_ptr<ErrorHub> hub) : m_hub(std::move(hub)) {}

    // Disable/EnableErrorReporting.
    void SetEnabled(bool enabled);
    // `open`: the communication may report now (switched on, not quiet, not stopping).
    void Report(std::uint32_t kind, const std::string& text, bool open);
    // The simulator's injected error: told whenever reporting is enabled and open.
    void Inject(std::uint32_t kind, const std::string& text, bool open);
    // A success: the next failure is told again.
    void Succeeded();

    void CountFailure(std::uint32_t code);
    void ResetCounters();
    std::uint32_t Failures() const;

    // The special tags the counters are published to; each is told the current value at once.
    void AddLastErrorTag(DataModel::DataAbs* data);
    void AddFailureTag(DataModel::DataAbs* data);

private:
    // Stores the counters into their tags, outside the lock.
    void Publish();

    const std::shared_ptr<ErrorHub> m_hub;
    mutable std::mutex m_mutex;
    bool m_enabled = true;
    std::string m_told; // the error last told; empty after a success
    std::uint32_t m_failures = 0;
    std::uint32_t m_lastCode = 0;
    std::vector<DataModel::DataAbs*> m_lastErrorTags;
    std::vector<DataModel::DataAbs*> m_failureTags;
};

} // namespace lq::detail
