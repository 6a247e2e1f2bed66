#pragma once

#include <juce_core/juce_core.h>

// The few JUCE 8 calls that JUCE 7 lacks, behind one name each. On JUCE 8 these
// resolve to the framework's own functions.

namespace quavel
{
template <typename Type>
constexpr bool exactlyEqual (Type a, Type b) noexcept
{
   #if JUCE_MAJOR_VERSION >= 8
    return juce::exactlyEqual (a, b);
   #else
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wfloat-equal")
    return a == b;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
   #endif
}
} // namespace quavel
