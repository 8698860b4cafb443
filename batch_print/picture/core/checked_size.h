#pragma once
// Sizes in bytes computed from picture sides and strides: the product of two counts plus a third,
// or nothing when it does not fit in Size. A 32-bit build's std::size_t wraps at 4 GiB, where a
// 64-bit build's does not; the tests ask for both widths.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace batch_print {

template <typename Size = std::size_t>
std::optional<Size> checked_size(std::uint64_t count, std::uint64_t each, std::uint64_t plus = 0) {
    Size product = 0, sum = 0;
    if (__builtin_mul_overflow(count, each, &product) || __builtin_add_overflow(product, plus, &sum))
        return std::nullopt;
    return sum;
}

}  // namespace batch_print
