#pragma once
// The size a data object reports for its wire buffer. The data objects count in bits; the
// template parameter only records that no overflow check is made on the arithmetic.

#include <cstdint>

namespace KTN::Utility {

enum class NumericOperation { NonChecking, Checking };

namespace detail {

template <NumericOperation Op>
class Size {
public:
    constexpr Size() = default;
    constexpr explicit Size(std::uint32_t bits) : m_bits(bits) {}

    constexpr std::uint32_t GetBits() const { return m_bits; }
    constexpr std::uint32_t GetBytes() const { return (m_bits + 7) / 8; }

    friend constexpr bool operator==(Size a, Size b) { return a.m_bits == b.m_bits; }

private:
    std::uint32_t m_bits = 0;
};

} // namespace detail
} // namespace KTN::Utility

namespace DataModel {
using BufferSize = KTN::Utility::detail::Size<KTN::Utility::NumericOperation::NonChecking>;
}
