#pragma once

#include <juce_core/juce_core.h>

// The few JUCE 8 calls that JUCE 7 lacks, behind one name each. On JUCE 8 these
// resolve to the framework's own functions.

#if JUCE_MODULE_AVAILABLE_juce_graphics && JUCE_MAJOR_VERSION < 8
 #include <juce_graphics/juce_graphics.h>

namespace juce
{
// JUCE 8 describes a font by its options; JUCE 7 takes the height and style flags directly.
struct FontOptions
{
    FontOptions (float fontHeight, int fontStyleFlags) : height (fontHeight), styleFlags (fontStyleFlags) {}

    operator Font() const   { return Font (height, styleFlags); }

    float height;
    int styleFlags;
};
} // namespace juce
#endif

#if JUCE_PLUGINHOST_VST3
 #include <juce_audio_processors/juce_audio_processors.h>

namespace quavel
{
// JUCE 8.0.11 takes the format as a unique_ptr (and has no addDefaultFormats).
inline void addVst3Format (juce::AudioPluginFormatManager& manager)
{
   #if JUCE_VERSION >= 0x8000b
    manager.addFormat (std::make_unique<juce::VST3PluginFormat>());
   #else
    manager.addFormat (new juce::VST3PluginFormat());
   #endif
}
} // namespace quavel
#endif
