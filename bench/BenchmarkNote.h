#pragma once

#include <juce_core/juce_core.h>

#include <cstdio>

// Figures from a debug build mean little: say so before printing any.
inline void noteBuildType()
{
   #if JUCE_DEBUG
    std::printf ("note: this is a debug build; build Release for meaningful figures\n\n");
   #endif
}
