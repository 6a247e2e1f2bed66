#pragma once

#include <juce_graphics/juce_graphics.h>

// What the editor's picture must show, for the render tool's picture and for the editor in a
// host's window: points of the 850 x 580 editor whose colours the drawing fixes, worked out
// by hand from the colours and their alphas. Each point is clear of every feather for the
// first four seconds after the editor opens.
namespace quavel::picture
{
// Display ticks before the picture is taken.
constexpr int ticks = 12;

struct ReferencePixel
{
    const char* what;
    int x, y;
    juce::uint32 argb;
};

inline const ReferencePixel referencePixels[] {
    // Sky stops at proportions 0, 0.45, 0.75 and 1 of the height.
    { "sky at the top",      3,   2,   0xffffe3a2 },   // ffe3a3, 0.01 of the way to ffc46b
    { "sky at the bottom",   845, 577, 0xff8ee8d5 },   // 5fd4c2, 0.98 of the way to 8fe8d5
    // The sun's two discs over the sky: white at 0.25, then ff8c1a at 0x33.
    { "sun",                 700, 5,   0xffffd799 },
    // A grass blade, 06604f at 0x33, over the sky near the bottom.
    { "grass",               30,  575, 0xff72ccba },
    // The panel, white at 0.35, over the sky at 0.51 of the height (dfc77c).
    { "panel",               478, 295, 0xffeadbaa },
    // The QUAVEL knob's body, 0.89 of the way along its gradient from ffd280 to ff9e2a.
    { "knob body",           565, 250, 0xffffa434 },
    // The bird's belly.
    { "bird's belly",        235, 370, 0xfffff0c2 },
};

// Channels may differ by a few steps: gradients come from lookup tables and edges are
// antialiased.
constexpr int tolerance = 4;

inline bool matches (juce::Colour actual, juce::uint32 expectedArgb)
{
    const juce::Colour expected (expectedArgb);
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}
} // namespace quavel::picture
