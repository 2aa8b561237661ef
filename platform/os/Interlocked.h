#pragma once
// 32-bit interlocked operations on plain integers (reference counts, handshake flags, words
// shared with another process). Each is one sequentially consistent atomic access.

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace Os {

template <typename T>
concept Interlocked32 = std::is_integral_v<T> && sizeof(T) == 4;

// Result: the new value.
template <Interlocked32 T> T InterlockedIncrement(T& target) {
    return std::atomic_ref<T>(target).fetch_add(1) + 1;
}
template <Interlocked32 T> T InterlockedDecrement(T& target) {
    return std::atomic_ref<T>(target).fetch_sub(1) - 1;
}
// Result: the old value.
template <Interlocked32 T> T InterlockedExchange(T& target, T value) {
    return std::atomic_ref<T>(target).exchange(value);
}
template <Interlocked32 T> T InterlockedExchangeAdd(T& target, T value) {
    return std::atomic_ref<T>(target).fetch_add(value);
}
// Stores `exchange` when the target equals `comparand`; the result is the old value.
template <Interlocked32 T> T InterlockedCompareExchange(T& target, T exchange, T comparand) {
    std::atomic_ref<T>(target).compare_exchange_strong(comparand, exchange);
    return comparand;
}
template <Interlocked32 T> T InterlockedRead(T& target) {
    return std::atomic_ref<T>(target).load();
}

} // namespace Os
