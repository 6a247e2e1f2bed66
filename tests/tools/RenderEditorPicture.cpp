// Renders the editor mid-wobble to a PNG: the README's picture.
// Usage: quavel_render_editor OUT.png
#include "WobblingEditor.h"
#include "EditorPicture.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUT.png" << std::endl;
        return 2;
    }

    // JUCE's message manager has to exist before the editor, and outlive it.
    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto home = juce::File::createTempFile ("home");

    {
        // The inner block destroys the stream, editor and processor before the home folder they
        // were given is deleted below.
        WobblingEditor wobbling (home);
        wobbling.advance (quavel::picture::ticks);
        const auto image = wobbling.snapshot();

        // A FileOutputStream opens an existing file at its end, so without this a new PNG would be
        // appended to the old one.
        out.deleteFile();
        juce::FileOutputStream stream (out);
        juce::PNGImageFormat png;

        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << out.getFullPathName() << std::endl;
            return 1;
        }
    }

    home.deleteRecursively();
    std::cout << "wrote " << out.getFullPathName() << std::endl;
    return 0;
}
