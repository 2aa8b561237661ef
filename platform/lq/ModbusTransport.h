#pragma once
// Modbus TCP through libmodbus (Driver=modbus-tcp). The address mapping and the batching are in
// ModbusLayout.h; this transport owns the libmodbus context, which only the communication's
// I/O thread uses.
//
// Connection: a failed connect is retried by the communication core with a doubling back-off
// (ReconnectMinMs to ReconnectMaxMs). A transport error (reset, broken pipe, a time-out after
// the retries) closes the connection and reports it; an exception answer of the device keeps
// the connection. An "illegal data address" answer is narrowed down to the data objects that
// cause it; those are reported once and no longer read cyclically.
//
// A read of several requests has the next register request on its way while the values of the
// one before are stored (one request is outstanding at a time): the device's answer time then
// hides the stores. Register reads are framed by the transport under its own transaction
// numbers, and their answers received with two reads of the socket (libmodbus waits and reads
// three times) and checked as libmodbus checks its own reads.

#include "platform/lq/Error.h"
#include "platform/lq/ModbusLayout.h"
#include "platform/lq/PropertyBag.h"

#include <memory>
#include <string>

namespace lq::Modbus {

struct Settings {
    std::string name;
    std::string host;
    std::uint32_t port = 502;
    std::uint32_t unitId = 1;
    std::uint32_t connectTimeoutMs = 2000;
    std::uint32_t responseTimeoutMs = 1000;
    std::uint32_t byteTimeoutMs = 500;
    std::uint32_t retries = 1;
    std::uint32_t maxReadRegisters = 125;
    std::uint32_t maxReadBits = 2000;
    std::uint32_t maxWriteRegisters = 123;
    std::uint32_t maxWriteBits = 1968;
    std::uint32_t maxGap = 8;
};

// Reads the Modbus keys of a creation bag; false with a message on a bad value.
bool ReadSettings(const Utility::CommunicationProperties& properties, const std::string& name, Settings& settings,
                  std::string& error);

std::unique_ptr<detail::TransportAbs> CreateTransport(const Utility::CommunicationProperties& properties,
                                                      const detail::CommonSettings& settings, std::string& error);

} // namespace lq::Modbus
