// Value ranges: the least and greatest value an expression can have, from
// the ranges the range pass (ranges.cpp) left on the variables it reads.
#pragma once

#include <cstdint>
#include <optional>

#include "compiler/ast.h"

namespace ternok::tools {

struct Range {
    int64_t lo = INT64_MIN, hi = INT64_MAX;

    bool Within(int64_t low, int64_t high) const { return lo >= low && hi <= high; }
    bool Has(int64_t v) const { return lo <= v && v <= hi; }
    bool operator==(const Range&) const = default;
};

// Every value `e` can have where it is computed; a division's range is that
// of its results when it does not stop the program.
Range RangeOf(const Expr& e);

// Whether the division's divisor can be 0 or -1, which need code of their own.
bool MayBeZeroOrMinusOne(const Expr& divisor);

// Whether dividend and divisor both lie in [0, 2^32): the 32-bit division.
bool BothNarrow(const Expr& dividend, const Expr& divisor);

// Whether the condition holds for every value its sides can have (true), for
// none (false); nothing when that depends on the values, or when working
// it out may stop the program, which must then happen.
std::optional<bool> KnownCondition(const Condition& c);

} // namespace ternok::tools
