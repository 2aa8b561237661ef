#pragma once
// Errors a communication reports to the observers registered with the manager. Observers are
// called on the communication's own thread and must only record or post.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace lq::Error {

namespace Kind {
inline constexpr std::uint32_t ConnectFailed = 1;
inline constexpr std::uint32_t Timeout = 2;
inline constexpr std::uint32_t Protocol = 3;       // the device answered with an exception
inline constexpr std::uint32_t Configuration = 4;  // a setting or an address the device does not accept
inline constexpr std::uint32_t InputOutput = 5;    // the link broke
inline constexpr std::uint32_t UpdateRequired = 7;
} // namespace Kind

class MessageAbs {
public:
    virtual ~MessageAbs() = default;
    // The text, UTF-8.
    virtual std::string GetMessageW() const = 0;
    virtual std::uint32_t GetKind() const = 0;
};

class Message final : public MessageAbs {
public:
    Message(std::uint32_t kind, std::string text) : m_kind(kind), m_text(std::move(text)) {}
    std::string GetMessageW() const override { return m_text; }
    std::uint32_t GetKind() const override { return m_kind; }

private:
    std::uint32_t m_kind;
    std::string m_text;
};

class ObserverAbs {
public:
    virtual ~ObserverAbs() = default;
    virtual void OnError(std::shared_ptr<MessageAbs> message) = 0;
};

} // namespace lq::Error
