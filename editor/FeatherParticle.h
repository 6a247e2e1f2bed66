#pragma once

#include <juce_graphics/juce_graphics.h>

// One falling feather of the editor's background.
struct FeatherParticle
{
    float x = 0.0f;           // rest position, editor pixels
    float y = 0.0f;           // centre height, editor pixels
    float fallSpeed = 0.0f;   // pixels per second
    float swayAmount = 0.0f;  // sway amplitude, pixels
    float phase = 0.0f;       // sway phase, radians
    float size = 0.0f;        // half the feather's length, pixels
    juce::Colour colour;
};
