#include "src/foundation/core/Int64.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <limits>

namespace {

void CheckDivisor(Int64 divisor) {
    if (divisor == Int64(0)) LException::Throw(paramErr);
}

// The one quotient that does not fit wraps, as the other operations do.
bool WrapsOnDivision(Int64 a, Int64 b) {
    return b == Int64(-1) && a == Int64(std::numeric_limits<std::int64_t>::min());
}

} // namespace

Int64 operator/(Int64 a, Int64 b) {
    CheckDivisor(b);
    if (WrapsOnDivision(a, b)) return a;
    return Int64(a.Value() / b.Value());
}

Int64 operator%(Int64 a, Int64 b) {
    CheckDivisor(b);
    if (WrapsOnDivision(a, b)) return Int64(0);
    return Int64(a.Value() % b.Value());
}
