/*
 * Supplies what the communication tests share: address bags, simple tags that point to data
 * objects, settings for a simulated PLC, and probes for results from other threads. A test usually
 * creates a communication from the settings, registers tags built from a data object and a bag,
 * switches it on, and then waits on a probe. The probes are written on foreign threads and read by
 * the test, so each guards its state with a mutex. Tags do not own their data objects and probes
 * are captured by address, so both have to outlive the communication's use of them.
 */
#pragma once
// Helpers for the communication library's tests: tag objects, address bags, probes that count
// completions and changes, and a bounded wait.

#include "platform/lq/CommTag.h"
#include "platform/lq/CommunicationProxy.h"
#include "platform/lq/DataModel.h"
#include "platform/lq/Error.h"
#include "platform/lq/Manager.h"
#include "platform/lq/SimPlc.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace LqTest {

namespace TA = lq::Core::TagAddress;

// All four keys are written even when the caller leaves out the last two: bit then goes in as -1
// and format as 0.
inline std::shared_ptr<TA::Bag> SimBag(int area, int offset, int bit = -1, int format = 0)
{
    auto bag = std::make_shared<TA::Bag>();
    bag->SetValue<std::int32_t>(TA::Key::Area, area);
    bag->SetValue<std::int32_t>(TA::Key::Offset, offset);
    bag->SetValue<std::int32_t>(TA::Key::Bit, bit);
    bag->SetValue<std::int32_t>(TA::Key::Format, format);
    return bag;
}

inline std::shared_ptr<TA::Bag> ModbusBag(int table, int offset, int bit = -1, int format = 0, int unit = 1)
{
    auto bag = std::make_shared<TA::Bag>();
    bag->SetValue<std::int32_t>(TA::Key::Table, table);
    bag->SetValue<std::int32_t>(TA::Key::Unit, unit);
    bag->SetValue<std::int32_t>(TA::Key::Offset, offset);
    bag->SetValue<std::int32_t>(TA::Key::Bit, bit);
    bag->SetValue<std::int32_t>(TA::Key::Format, format);
    return bag;
}

// Addresses by name, so neither an area nor an offset is written.
inline std::shared_ptr<TA::Bag> SymbolBag(const std::string& name, std::int32_t index = TA::NoIndex)
{
    auto bag = std::make_shared<TA::Bag>();
    bag->SetValue<std::string>(TA::Key::Symbol, name);
    bag->SetValue<std::int32_t>(TA::Key::Index, index);
    return bag;
}

// The data object is borrowed and must outlive the leaf and its copies. Clone copies the pointer
// and shares the bag, so a clone stands for the same data object and not for a second one.
class Leaf final : public lq::Core::Tag::Base {
public:
    Leaf(DataModel::DataAbs* data, std::shared_ptr<TA::Bag> bag, std::uint32_t mode = 7, std::uint16_t cycle = 0)
        : m_data(data), m_bag(std::move(bag)), m_mode(mode), m_cycle(cycle)
    {
    }
    DataModel::DataAbs* GetData() const override { return m_data; }
    const TA::Bag* GetAddress() const override { return m_bag.get(); }
    std::shared_ptr<TA::Bag> GetAddressShared() const override { return m_bag; }
    std::uint32_t GetAccessMode() const override { return m_mode; }
    std::uint16_t GetLifeTimeCycle() const override { return m_cycle; }
    // The size is in bits, as the data object gives it; a leaf without a data object counts as 0.
    std::uint32_t GetSize() const override { return m_data ? m_data->GetBufferSize().GetBits() : 0; }
    bool IsLeaf() const override { return true; }
    bool Accept(lq::Core::Tag::VisitorAbs& visitor) const override { return visitor.VisitLeaf(*this); }
    std::unique_ptr<Base> Clone() const override { return std::make_unique<Leaf>(*this); }

private:
    DataModel::DataAbs* m_data;
    std::shared_ptr<TA::Bag> m_bag;
    std::uint32_t m_mode;
    std::uint16_t m_cycle;
};

// Owns its elements. The array flag changes nothing but the visitor method that is called.
class Composite final : public lq::Core::Tag::CompositeBase {
public:
    Composite(bool array, std::shared_ptr<TA::Bag> bag) : m_array(array), m_bag(std::move(bag)) {}
    // Needed because the elements are held by unique_ptr and cannot simply be copied. Each one is
    // cloned, while the bag is shared with the original.
    Composite(const Composite& other) : m_array(other.m_array), m_bag(other.m_bag)
    {
        for (const auto& element : other.m_elements) {
            m_elements.push_back(element->Clone());
        }
    }
    Composite& Add(std::unique_ptr<lq::Core::Tag::Base> element)
    {
        m_elements.push_back(std::move(element));
        return *this;
    }
    DataModel::DataAbs* GetData() const override { return nullptr; }
    const TA::Bag* GetAddress() const override { return m_bag.get(); }
    std::shared_ptr<TA::Bag> GetAddressShared() const override { return m_bag; }
    std::uint32_t GetAccessMode() const override { return 0; }
    std::uint16_t GetLifeTimeCycle() const override
    {
        // The first element speaks for all of them; an empty composite answers 0.
        return m_elements.empty() ? 0 : m_elements.front()->GetLifeTimeCycle();
    }
    std::uint32_t GetSize() const override
    {
        // A plain sum without padding: elements of 16, 16 and 1 bit give 33.
        std::uint32_t bits = 0;
        for (const auto& element : m_elements) {
            bits += element->GetSize();
        }
        return bits;
    }
    bool IsLeaf() const override { return false; }
    bool Accept(lq::Core::Tag::VisitorAbs& visitor) const override
    {
        return m_array ? visitor.VisitArray(*this) : visitor.VisitStruct(*this);
    }
    std::unique_ptr<Base> Clone() const override { return std::make_unique<Composite>(*this); }
    std::size_t GetElementCount() const override { return m_elements.size(); }
    // at() checks the index and throws std::out_of_range when it is too large.
    const Base& GetElement(std::size_t index) const override { return *m_elements.at(index); }

private:
    bool m_array;
    std::shared_ptr<TA::Bag> m_bag;
    std::vector<std::unique_ptr<lq::Core::Tag::Base>> m_elements;
};

// Waits on a condition that another thread makes true; false after `ms` without it.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 5000)
{
    // Mutex and condition variable are local and nobody notifies them; they only serve to pause.
    // The condition is therefore asked again about every 2 ms and has to do its own locking for
    // whatever it reads.
    std::mutex mutex;
    std::condition_variable cv;
    std::unique_lock<std::mutex> lock(mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condition()) {
        // The pause is cut short at the deadline, so the last one does not run past it. After that
        // the condition is asked a final time, in case it came true during the pause.
        if (cv.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(2))) ==
                std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= deadline) {
            return condition();
        }
    }
    return true;
}

// Counts the calls of completions made from it.
class CompletionProbe {
public:
    // The function keeps the address of the probe, so the probe must live until the last
    // outstanding completion has been called. Several functions from one probe add to the same
    // list.
    std::function<void(bool)> Make()
    {
        return [this](bool result) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_results.push_back(result);
            m_cv.notify_all();
        };
    }
    bool WaitFor(std::size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Counts from the creation of the probe, not from this call: after one completion,
        // WaitFor(2) waits for one more. Extra completions do not make it fail, so a test for an
        // exact number also checks Count.
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_results.size() >= count; });
    }
    std::vector<bool> Results() const
    {
        // Returns a copy made under the lock, so the caller can index it while further completions
        // arrive.
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_results;
    }
    std::size_t Count() const { return Results().size(); }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<bool> m_results;
};

// An observer that counts change notifications of a data object.
class ChangeProbe final : public DataModel::ObserverAbs {
public:
    // Runs on whichever thread stores the value, hence the mutex. It only counts and does not look
    // at the data object.
    void PostUpdate(DataModel::DataAbs*) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_changes;
        m_cv.notify_all();
    }
    void PostSuspendRefresh() override {}
    void PostResumeRefresh() override {}
    bool WaitFor(unsigned count, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_changes >= count; });
    }
    unsigned Changes() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    unsigned m_changes = 0;
};

// Every value goes in as text, the index too. Index 0 gives the name "Sim0", and the default areas
// are 256 bytes of M and 64 bytes of DB1.
inline lq::Utility::CommunicationProperties SimProperties(int index, const std::string& areas = "M:256,DB1:64")
{
    lq::Utility::CommunicationProperties bag;
    bag.SetValue<std::string>("Driver", "sim");
    bag.SetValue<std::string>("CommIndex", std::to_string(index));
    bag.SetValue<std::string>("Name", "Sim" + std::to_string(index));
    bag.SetValue<std::string>("Areas", areas);
    return bag;
}

// Switches a communication on and waits until it is connected.
inline bool SwitchOn(lq::CommunicationProxy& proxy, const std::shared_ptr<lq::Sim::Plc>& plc)
{
    // False has two causes: the command was refused at once, or no connection came about within
    // the 5 seconds that WaitUntil allows by default.
    lq::Core::Command::SwitchState on(true, 0);
    if (!proxy.Execute(on)) {
        return false;
    }
    return WaitUntil([&] { return plc->IsConnected(); });
}

// Collects the texts of the error messages a communication reports.
class ErrorRecorder final : public lq::Error::ObserverAbs {
public:
    void OnError(std::shared_ptr<lq::Error::MessageAbs> message) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Only the text is kept, so the recorder does not prolong the life of the message object.
        m_texts.push_back(message->GetMessageW());
    }
    std::vector<std::string> Texts() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

} // namespace LqTest
