/*
 * Checks the binary state that the processor saves and restores: an eight-byte header of magic and
 * length, XML on a single line and a closing zero byte. Some tests take what the processor writes,
 * either byte by byte or by way of a second processor. The others restore hand-made blobs and then
 * look at the parameters, the init values, the live tree and the current program. For blobs that
 * must be refused, the state is compared with a snapshot taken before the first of them.
 */
#include "QuavelTestFixture.h"

namespace
{
// The refusal test cuts and damages this text. Restored whole, it would set seed 4242 and the name
// "From Blob", so a variant let in by mistake shows.
const juce::String validXml = R"(<?xml version="1.0" encoding="UTF-8"?> <QuavelState presetName="From Blob"><PARAM id="seed" value="4242.0"/></QuavelState>)";

class StateBlobTest : public ProcessorTest
{
protected:
    void restore (const juce::MemoryBlock& blob) { processor->setStateInformation (blob.getData(), (int) blob.getSize()); }

    // The nine values all differ from one another, so two parameters exchanged on the way would
    // show in a round trip.
    void turnEveryKnob()
    {
        setReal ("quavel", 0.61f);
        setReal ("speed", 5.0f);
        setReal ("freeSpeed", 9.37f);
        setReal ("chirp", 0.42f);
        setReal ("beak", 0.73f);
        setReal ("flutter", 0.27f);
        setReal ("feathers", 0.88f);
        setReal ("seed", 31415.0f);
        setReal ("bypass", 1.0f);
    }
};
} // namespace

TEST_F (StateBlobTest, RoundTripRestoresAllNineValuesAndTheName)
{
    turnEveryKnob();
    // The name mixes a two-byte UTF-8 character with markup characters and quotes, which have to
    // be escaped in the attribute and come back unescaped. CharPointer_UTF8 is needed because a
    // plain char pointer is taken as ASCII.
    const juce::String name = juce::CharPointer_UTF8 ("Wobble \xc3\xa9 <&> \"1\"");
    processor->parameters.state.setProperty ("presetName", name, nullptr);

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);

    QuavelAudioProcessor restored;
    // Program 5 gives the second processor a state of its own to overwrite. The restored name is
    // no factory row, so the program must still be 5 at the end.
    restored.setCurrentProgram (5);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());

    for (const auto& [id, unused] : parameterDefaults)
    {
        EXPECT_EQ (restored.parameters.getRawParameterValue (id)->load(), real (id)) << id;

        if (id != "seed" && id != "bypass")
        {
            EXPECT_EQ (restored.getInitValue (id), real (id)) << id;
        }
    }

    EXPECT_EQ (restored.parameters.state.getProperty ("presetName").toString(), name);
    EXPECT_EQ (restored.getCurrentProgram(), 5);
    // Restoring queues no reseed request; a changed seed is picked up from the parameter when
    // audio is next processed.
    EXPECT_EQ (restored.pendingReseed.load(), -1);
}

// The blob carries no program: a restored "presetName" that names a factory row makes that
// row the current program, so the host's program agrees with the restored sound; any other
// name leaves the program as it was.
TEST_F (StateBlobTest, RestoredNameOfAFactoryRowSelectsThatProgram)
{
    const struct { const char* what; const char* presetName; int programBefore, programAfter; } cases[] {
        { "a factory row",             "Whiskey Quaveler", 3,  11 },
        { "row 0",                     "Init",             14, 0 },
        { "the program already there", "Velvet Dove",      3,  3 },
        { "a user's name",             "My Warble",        5,  5 },
        { "a row in other letters",    "whiskey quaveler", 5,  5 },
        { "no name at all",            nullptr,            5,  5 },
    };

    for (const auto& c : cases)
    {
        processor->setCurrentProgram (c.programBefore);
        // A null name leaves the attribute out altogether, which is not the same as an empty name.
        const juce::String nameAttribute = c.presetName != nullptr ? " presetName=\"" + juce::String (c.presetName) + "\"" : juce::String();
        restore (blobOf ("<QuavelState" + nameAttribute + "><PARAM id=\"quavel\" value=\"0.2345\"/></QuavelState>"));

        EXPECT_EQ (processor->getCurrentProgram(), c.programAfter) << c.what;
        // Had selecting the program also applied the row's values, 0.2345 would be gone.
        EXPECT_FLOAT_EQ (real ("quavel"), 0.2345f) << c.what << ": the values stay the blob's";
    }
}

TEST_F (StateBlobTest, BlobIsMagicLengthSingleLineXmlAndZero)
{
    // The block starts with 26 bytes of other content, so a writer that appended instead of
    // replacing would fail the magic check.
    juce::MemoryBlock blob ("stale content that must go", 26);
    processor->getStateInformation (blob);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    const auto size = blob.getSize();
    // Stops here if the blob is too short, since size - 9 is unsigned and would wrap to a huge
    // length below.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);

    // The length is little-endian and counts the text without the closing zero. A text of 300
    // bytes is stored as 2c 01 00 00 in a blob of 309 bytes.
    const auto length = (size_t) bytes[4] | ((size_t) bytes[5] << 8) | ((size_t) bytes[6] << 16) | ((size_t) bytes[7] << 24);
    EXPECT_EQ (length, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    // The closing zero is left out of the copy, so the search for a zero below finds one inside
    // the text only.
    const std::string text (reinterpret_cast<const char*> (bytes) + 8, size - 9);
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    EXPECT_EQ (text.find ("  "), std::string::npos);
    EXPECT_EQ (text.find ('\0'), std::string::npos);

    // The declaration, one space, the root; the first PARAM holds the live (snapped) beak.
    const std::string expectedStart = R"(<?xml version="1.0" encoding="UTF-8"?> <QuavelState presetName="Init"><PARAM id="beak" value="0.2999999821186066"/>)";
    EXPECT_EQ (text.substr (0, expectedStart.size()), expectedStart);
    // The closing root tag is 14 characters long; ending on it means that no line break or space
    // follows the XML.
    EXPECT_EQ (text.substr (text.size() - 14), "</QuavelState>");
}

TEST_F (StateBlobTest, UnrecognisedBlobsChangeNothing)
{
    turnEveryKnob();
    processor->parameters.state.setProperty ("presetName", "Before", nullptr);
    processor->setCurrentProgram (2);
    setReal ("quavel", 0.5f);

    // One snapshot serves all cases because none may change anything. If a case does, the later
    // ones fail with it, so the first failure reported is the one to look into.
    const auto stateBefore = processor->parameters.copyState().toXmlString();
    const auto initBefore = inspect.initValues();

    const auto goodBlob = blobOf (validXml);
    // The length field in these eight bytes still promises the whole text, but none follows.
    const auto header = juce::MemoryBlock (goodBlob.getData(), 8);

    // The magic is stored low byte first, so 0x21324357 differs from the right one in the first
    // byte of the blob. The length with the top bit set is negative when read as a signed int. The
    // broken XML lacks its closing root tag.
    const std::vector<std::pair<const char*, juce::MemoryBlock>> cases {
        { "empty", {} },
        { "header only", header },
        { "nine bytes, one of them text", juce::MemoryBlock (goodBlob.getData(), 9) },
        { "wrong magic", blobOf (validXml, 0x21324357) },
        { "length field zero", blobOf (validXml, 0x21324356, 0) },
        { "length field with top bit", blobOf (validXml, 0x21324356, 0x80000000u + (juce::uint32) validXml.getNumBytesAsUTF8()) },
        { "broken xml", blobOf (R"(<?xml version="1.0"?> <QuavelState presetName="x"><PARAM id="seed" value="1"/>)") },
        { "not xml at all", blobOf ("just some words") },
        { "param root", blobOf (R"(<PARAM id="seed" value="4242.0"/>)") },
        { "longer root tag", blobOf (R"(<QuavelStates presetName="x"><PARAM id="seed" value="4242.0"/></QuavelStates>)") },
        { "other plug-in", blobOf (R"(<Parameters><PARAM id="seed" value="4242.0"/></Parameters>)") },
    };

    for (const auto& [what, blob] : cases)
    {
        restore (blob);
        EXPECT_EQ (processor->parameters.copyState().toXmlString(), stateBefore) << what;
        EXPECT_EQ (inspect.initValues(), initBefore) << what;
    }

    // A null pointer with a size of zero is refused too.
    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (processor->parameters.copyState().toXmlString(), stateBefore);
}

TEST_F (StateBlobTest, RootTagInOtherLetterCaseIsAccepted)
{
    processor->setCurrentProgram (4);
    restore (blobOf (R"(<?xml version="1.0" encoding="UTF-8"?> <quavelSTATE presetName="Lower"><PARAM id="seed" value="4242.0"/><PARAM id="quavel" value="0.25"/></quavelSTATE>)"));

    EXPECT_EQ (real ("seed"), 4242.0f);
    EXPECT_EQ (real ("quavel"), 0.25f);
    EXPECT_EQ (processor->getInitValue ("quavel"), 0.25f);
    // The live tree takes over the blob's root, spelling included. "Lower" is no factory row, so
    // program 4 stays.
    EXPECT_EQ (processor->parameters.state.getType().toString(), "quavelSTATE");
    EXPECT_EQ (processor->parameters.state.getProperty ("presetName").toString(), "Lower");
    EXPECT_EQ (processor->getCurrentProgram(), 4);

    // Parameters the blob did not name get a child in the live tree again.
    EXPECT_TRUE (processor->parameters.state.getChildWithProperty ("id", "beak").isValid());
}

TEST_F (StateBlobTest, BlobWithoutNameLeavesTheTreeWithoutOne)
{
    restore (blobOf (R"(<QuavelState><PARAM id="seed" value="7.0"/></QuavelState>)"));

    EXPECT_EQ (real ("seed"), 7.0f);
    // A new processor's tree is named "Init", so a missing property shows that the tree was
    // replaced and not merged with the old one.
    EXPECT_FALSE (processor->parameters.state.hasProperty ("presetName"));
}

TEST_F (StateBlobTest, ValueThatIsNotANumberGivesTheDefault)
{
    // Moved away from its default of 2 first, so that the check can tell the default from an old
    // value left in place. The good "chirp" in the same blob shows that bad neighbours do not
    // spoil it.
    setReal ("freeSpeed", 9.0f);
    restore (blobOf (R"(<QuavelState><PARAM id="quavel" value="nan"/><PARAM id="freeSpeed" value="-NaN"/><PARAM id="chirp" value="0.5"/></QuavelState>)"));

    EXPECT_FLOAT_EQ (real ("quavel"), 0.15f);
    EXPECT_FLOAT_EQ (real ("freeSpeed"), 2.0f);
    EXPECT_FLOAT_EQ (real ("chirp"), 0.5f);
    EXPECT_FLOAT_EQ (processor->getInitValue ("quavel"), 0.15f);
}
