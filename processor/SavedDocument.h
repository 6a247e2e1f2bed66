#pragma once

#include <juce_core/juce_core.h>

// The text of a saved document (a state blob or a preset file), read and checked before the XML
// parser sees it. Our own documents are a declaration, a root element and its PARAM children;
// a document with more than that format can hold is refused, so that nothing in it can hang or
// overflow the parser, make it open other files, or be kept and slow down later saves.
struct SavedDocument
{
    // Documents larger than this are not read at all (ours are under one kilobyte).
    static constexpr int maxBytes = 1 << 20;

    // The root and its children.
    static constexpr int maxDepth = 2;

    // Elements and attributes together (ours have 29): keeps copying and writing the kept
    // tree quick, as both take time that grows with the square of an element's attributes.
    static constexpr int maxItems = 1024;

    // The XML text of a state blob as juce::AudioProcessor::copyXmlToBinary lays it out, or an
    // empty string when the blob is not one or its text is too large.
    static juce::String textOfBlob (const void* data, int sizeInBytes);

    // The text of a regular file of at most maxBytes, or an empty string for anything else
    // (a folder, a device, a pipe, a file that cannot be read).
    static juce::String textOfFile (const juce::File& file);

    // False for a document with a document type, an entity other than the predefined ones and
    // character references, a processing instruction after the declaration, an element deeper
    // than maxDepth or more than maxItems elements and attributes.
    static bool isAcceptable (const juce::String& text);
};
