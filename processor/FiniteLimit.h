#pragma once

// juce::jlimit for values that come from outside (parameters, the host): the same result for
// every number, and the lower limit for NaN, which jlimit passes through. So no NaN reaches the
// engine's arithmetic, a float-to-int conversion or an index.
template <typename Type>
constexpr Type limitFinite (Type lowerLimit, Type upperLimit, Type value) noexcept
{
    return value >= lowerLimit ? (upperLimit < value ? upperLimit : value) : lowerLimit;
}
