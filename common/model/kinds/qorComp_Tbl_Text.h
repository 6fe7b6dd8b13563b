// Small text pieces that the column type texts of the dialects share:
// lengths, precisions and scales in parentheses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct TDbArrayBound;

// "(n)".
std::string Parens(std::int32_t aNumber);
// "(p,s)", or "(p)" when the scale is 0.
std::string PrecisionScale(std::int32_t aPrecision, std::int32_t aScale);
// "(p,s)" with the scale always written.
std::string PrecisionAndScale(std::int32_t aPrecision, std::int32_t aScale);
// The PostgreSQL array brackets of a type: "[]", "[3]" ..., one per dimension.
std::string PgArraySuffix(const std::vector<TDbArrayBound>& aBounds);

}  // namespace qor
