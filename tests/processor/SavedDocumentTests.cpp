/*
 * Sends the same XML text into the processor twice, once wrapped as a state blob and once written
 * as a preset file, and checks that it either loads or changes nothing. A table gives each text
 * its expected outcome. Before each attempt a fresh processor is moved off its defaults and its
 * tree and init values are recorded, so that a refusal can be compared with that snapshot. A load
 * is judged by the parameters and by rendered audio. A second test covers which kinds of file are
 * read at all.
 */
#include "QuavelTestFixture.h"
#include "processor/SavedDocument.h"

#include <sys/stat.h>

namespace
{
// loadsAsFileOnly is for text that a preset file may hold but a blob may not, such as a leading
// byte-order mark.
enum class Outcome { loads, loadsAsFileOnly, refused };

// startProcessor sets the seed to 77, so reading 4242 afterwards proves that the document was
// applied.
const juce::String seedParam = R"(<PARAM id="seed" value="4242"/>)";

// Built as std::string: appending to a juce::String one piece at a time takes quadratic time.
juce::String repeated (const std::string& text, int times)
{
    std::string result;
    // Reserving the full size up front keeps the loop free of reallocation, which counts at 100000
    // repeats.
    result.reserve (text.size() * (size_t) times);

    for (int i = 0; i < times; ++i)
        result += text;

    return juce::String::fromUTF8 (result.data(), (int) result.size());
}

// A root with extra attributes, so that the document holds this many elements and attributes.
juce::String documentWithItems (int items)
{
    std::string attributes;

    // The names run a0, a1 and so on because XML allows an attribute name once per element. For
    // 20000 items the loop adds a0 to a19994; for 5 or fewer it adds nothing.
    for (int i = 0; i < items - 5; ++i)   // root, its name, PARAM with two attributes
        attributes += " a" + std::to_string (i) + "=\"\"";

    return "<QuavelState presetName=\"wide\"" + juce::String (attributes) + ">" + seedParam + "</QuavelState>";
}

// The tags balance, so the text is well-formed at any depth and the depth alone is under test. The
// root adds one level to the count.
juce::String nested (int depth)
{
    return "<QuavelState>" + repeated ("<a>", depth) + repeated ("</a>", depth) + "</QuavelState>";
}

// Every preset file and state blob arrives through one of these two doors.
class SavedDocumentTest : public PresetFolderTest
{
protected:
    // The processor writes the preset itself, so the table holds the real file format, line
    // endings included, and not a hand-made copy of it.
    juce::String ownPresetFileText()
    {
        QuavelAudioProcessor source;
        // setValueNotifyingHost takes a normalised value from 0 to 1, so the seed has to be
        // converted first.
        source.parameters.getParameter ("seed")->setValueNotifyingHost (source.parameters.getParameter ("seed")->convertTo0to1 (4242.0f));
        EXPECT_TRUE (source.saveUserPreset ("Ours"));
        return userFolder.getChildFile ("Ours.xml").loadFileAsString();
    }

    juce::String ownBlobText()
    {
        QuavelAudioProcessor source;
        source.parameters.getParameter ("seed")->setValueNotifyingHost (source.parameters.getParameter ("seed")->convertTo0to1 (4242.0f));
        juce::MemoryBlock blob;
        source.getStateInformation (blob);
        // The text starts after the 8-byte header, and the last byte is the closing zero. That
        // leaves size - 9 bytes, so a 309-byte blob holds 300 bytes of text.
        return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }

    juce::File writeDocument (const juce::String& name, const juce::String& text) const
    {
        auto file = root.getChildFile ("Documents").getChildFile (name);
        file.getParentDirectory().createDirectory();
        // The UTF-8 bytes are written as they are, without line-ending conversion or an added
        // byte-order mark, so the file holds exactly the text of the case. An earlier file of that
        // name is replaced, which lets the cases share one name.
        EXPECT_TRUE (file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        return file;
    }

    // A fresh processor away from the defaults, so that a refused document visibly changes nothing.
    void startProcessor()
    {
        processor = std::make_unique<QuavelAudioProcessor>();
        // The inspector is built on one particular processor, so it has to be made anew whenever
        // the processor is.
        inspector = std::make_unique<QuavelProcessorInspector> (*processor);
        processor->setCurrentProgram (3);
        setReal ("seed", 77.0f);
        // The snapshot comes last, after the program and the seed are set; taken earlier, it would
        // make expectUnchanged fail on a document that was properly refused.
        before = processor->parameters.copyState().toXmlString();
        initBefore = inspector->initValues();
    }

    void restoreBlob (const juce::MemoryBlock& blob)
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    void expectUnchanged() const
    {
        // Needs a preceding startProcessor. The tree's XML covers the parameter values, the preset
        // name and any child a half-loaded document might have left behind.
        EXPECT_EQ (processor->parameters.copyState().toXmlString(), before);
        EXPECT_EQ (inspector->initValues(), initBefore);
    }

    // Loaded: the document's seed, every parameter finite and in range as the engine and the
    // host see it, and the engine processes finite audio from it.
    void expectLoaded()
    {
        EXPECT_EQ (real ("seed"), 4242.0f);

        for (auto* p : processor->getParameters())
        {
            auto& ranged = *dynamic_cast<juce::RangedAudioParameter*> (p);
            const auto raw = real (ranged.paramID);
            EXPECT_TRUE (std::isfinite (p->getValue())) << ranged.paramID;
            // Both comparisons are false for NaN, so this also fails on a raw value that is not a
            // number.
            EXPECT_TRUE (raw >= ranged.getNormalisableRange().start && raw <= ranged.getNormalisableRange().end)
                << ranged.paramID << " " << raw;
        }

        processor->prepareToPlay (44100.0, 512);
        auto buffer = noiseBuffer (2, 4096, 0.5f, 8);
        process (buffer);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)) && std::isfinite (buffer.getSample (1, i))) << i;
    }

    std::unique_ptr<QuavelProcessorInspector> inspector;
    // Written by startProcessor and compared by expectUnchanged, together with initBefore.
    juce::String before;
    std::map<juce::String, float> initBefore;
};
} // namespace

//==============================================================================
TEST_F (SavedDocumentTest, DocumentsAreCheckedBeforeTheParserWhicheverWayTheyCome)
{
    const auto ownFile = ownPresetFileText();
    const juce::String byteOrderMark (juce::CharPointer_UTF8 ("\xef\xbb\xbf"));

    // A document type that names a file beside the preset, whose entity the parser would read.
    writeDocument ("leak.dtd", R"(<!ENTITY leak "from another file">)");

    // Apart from the Q row and the nested row, the refused texts hold the good seed PARAM, so one
    // let in by mistake would set the seed to 4242 and be noticed. Documents with maxItems and
    // with maxItems + 1 items pin the limit from both sides. The last row has maxBytes characters
    // in the name alone, so the tags around it push it over the size limit.
    const struct { const char* what; juce::String text; Outcome outcome; } cases[] = {
        // Our own documents, and what may be in a hand-edited one.
        { "our preset file, CR LF",        ownFile,                  Outcome::loads },
        { "our preset file behind a byte-order mark", byteOrderMark + ownFile, Outcome::loadsAsFileOnly },
        { "our blob's single line",        ownBlobText(),            Outcome::loads },
        { "predefined entities and character references",
          R"(<QuavelState presetName="a &amp; b &lt;&GT; &quot;&apos; &#233;&#xE9;&#10;">)" + seedParam + "</QuavelState>", Outcome::loads },
        { "comments",                      "<!-- mine --><QuavelState><!-- knobs -->" + seedParam + "</QuavelState>", Outcome::loads },
        { "as many elements and attributes as allowed", documentWithItems (SavedDocument::maxItems), Outcome::loads },

        // Values the engine must never see.
        { "NaN on a child that is not a PARAM", R"(<QuavelState><X id="chirp" value="nan"/>)" + seedParam + "</QuavelState>", Outcome::loads },
        { "NaN, Inf and values far out of range",
          R"(<QuavelState><PARAM id="beak" value="nan"/><PARAM id="bypass" value="-nan"/><PARAM id="flutter" value="inf"/>)"
          R"(<PARAM id="feathers" value="-1e30"/><PARAM id="speed" value="1e9"/><PARAM id="freeSpeed" value="1e400"/>)" + seedParam + "</QuavelState>",
          Outcome::loads },

        // Refused before the parser sees them.
        { "processing instruction before text (hangs the parser)", "<Q><?x?>t</Q>", Outcome::refused },
        { "processing instruction after the declaration",
          R"(<?xml version="1.0"?><?xml-stylesheet href="s.css"?><QuavelState>)" + seedParam + "</QuavelState>", Outcome::refused },
        { "nested 100000 deep (overflows the stack)", nested (100000), Outcome::refused },
        { "one level deeper than the format", "<QuavelState><PARAM id=\"seed\" value=\"4242\"><x/></PARAM></QuavelState>", Outcome::refused },
        { "document type reading /dev/zero",
          R"(<!DOCTYPE QuavelState SYSTEM "/dev/zero"><QuavelState presetName="&x;">)" + seedParam + "</QuavelState>", Outcome::refused },
        { "document type naming another file",
          R"(<!DOCTYPE QuavelState SYSTEM "leak.dtd"><QuavelState presetName="&leak;">)" + seedParam + "</QuavelState>", Outcome::refused },
        { "internal entity",
          R"(<!DOCTYPE QuavelState [<!ENTITY e "x">]><QuavelState presetName="&e;">)" + seedParam + "</QuavelState>", Outcome::refused },
        { "entity without a document type", R"(<QuavelState presetName="&e;">)" + seedParam + "</QuavelState>", Outcome::refused },
        { "20000 extra attributes (slows every later save)", documentWithItems (20000), Outcome::refused },
        { "one element or attribute more than allowed", documentWithItems (SavedDocument::maxItems + 1), Outcome::refused },
        { "larger than the size limit",
          "<QuavelState presetName=\"" + repeated ("x", SavedDocument::maxBytes) + "\">" + seedParam + "</QuavelState>", Outcome::refused },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        startProcessor();
        restoreBlob (blobOf (c.text));

        // Here loadsAsFileOnly counts as a refusal, while for the file below it counts as a load.
        if (c.outcome == Outcome::loads)
            expectLoaded();
        else
            expectUnchanged();

        // Starting afresh matters: a blob that loaded has left seed 4242 behind, and the file
        // check would then pass even if the file had not been read.
        startProcessor();
        const auto loaded = processor->loadPreset (writeDocument ("case.xml", c.text));
        EXPECT_EQ (loaded, c.outcome != Outcome::refused);

        // Follows the returned value and not the table, so that even after a failed expectation
        // the report tells whether the state agrees with what loadPreset claimed.
        if (loaded)
            expectLoaded();
        else
            expectUnchanged();
    }
}

// Only a regular file of a sane size is read: a device or a pipe would never end or never
// start; a link to a regular file is read like the file.
TEST_F (SavedDocumentTest, PresetFilesAreReadOnlyWhenTheyAreRegularFiles)
{
    const auto own = writeDocument ("Own.xml", ownPresetFileText());
    const auto folder = root.getChildFile ("Documents");
    const auto zero = folder.getChildFile ("zero.xml");
    const auto link = folder.getChildFile ("link.xml");
    const auto pipe = folder.getChildFile ("pipe.xml");
    // createSymbolicLink is called on the target, and its argument is the place of the new link.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (zero, true));
    ASSERT_TRUE (own.createSymbolicLink (link, true));
    // Nothing writes to this pipe, so an ordinary open for reading would block and the test would
    // hang. mkfifo fails on a path that exists, so pipe.xml must not be there beforehand.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    const struct { const char* what; juce::File file; bool loads; } cases[] = {
        { "link to /dev/zero", zero, false },
        { "pipe", pipe, false },
        { "link to our own file", link, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        startProcessor();
        // The result and the state are checked separately, since a refusal that had already
        // altered the parameters would still return false.
        EXPECT_EQ (processor->loadPreset (c.file), c.loads);

        if (c.loads)
            expectLoaded();
        else
            expectUnchanged();
    }
}
