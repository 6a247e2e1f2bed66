// The plug-in's identity as the built module answers it to a host, read through the VST3
// interfaces alone.
#include "BundleLocation.h"
#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{

// One expected row of the factory's class list; the strings are compared in full, so an empty
// subCategories demands an empty string and does not switch the check off.
struct ExpectedClass
{
    const char* category;
    const char* subCategories;
};

// The order is part of the expectation, as entry i is held against the factory's class i. The
// table below copies these lists while it is being initialised, so they have to stay defined above
// it.
const std::vector<ExpectedClass> componentAndController {
    { "Audio Module Class",         "Fx|Modulation" },
    { "Component Controller Class", "Fx|Modulation" }
};

const std::vector<ExpectedClass> componentControllerAndCompatibility {
    { "Audio Module Class",         "Fx|Modulation" },
    { "Component Controller Class", "Fx|Modulation" },
    { "Plugin Compatibility Class", "" }
};

// What JUCE's VST3 client lists and which SDK it reports, from the given JUCE release on
// (JUCE_VERSION's encoding). This build does not define JUCE_VST3_COMPATIBLE_CLASSES. An
// empty class list or a null SDK string: not known for those releases, so not checked.
struct ClientListing
{
    // Inclusive lower bound, packed as major, minor and build: 0x70005 is 7.0.5 and 0x8000b is
    // 8.0.11.
    long fromJuceVersion;
    std::vector<ExpectedClass> classes;
    const char* sdkVersion;
};

// Keep the rows in ascending order, because the lookup takes the last one that matches. Each row
// stands alone: a null SDK string in 0x70006 does not carry on the one from 0x70005, so a new row
// must repeat whatever still holds.
const ClientListing clientListings[] {
    { 0x70000, componentAndController,              nullptr },
    { 0x70005, componentAndController,              "VST 3.7.2" },
    { 0x70006, componentAndController,              nullptr },
    { 0x80000, {},                                  nullptr },
    { 0x80002, componentControllerAndCompatibility, "VST 3.7.12" },
    { 0x80009, componentAndController,              nullptr },
    { 0x8000b, componentAndController,              "VST 3.8.0" },
};

// Walks the whole table and keeps overwriting the result, so the highest bound not above the
// build's JUCE version wins. Version 0x80005 passes the rows up to 0x80002 and gets three classes;
// 0x80001 stops at 0x80000, whose class list is empty. A version below 0x70000 matches no row and
// gives null.
const ClientListing* listingOfThisJuce()
{
    const ClientListing* found = nullptr;

    for (const auto& listing : clientListings)
        if (listing.fromJuceVersion <= QUAVEL_JUCE_VERSION)
            found = &listing;

    return found;
}

// Widens byte by byte, which yields correct UTF-16 only for ASCII input.
std::u16string utf16 (const char* ascii)
{
    return { ascii, ascii + std::strlen (ascii) };
}

// Reads up to the terminating zero, so the text must have one. The cast gives one comparable
// string type whichever 16-bit character type the SDK uses for TChar.
std::u16string utf16 (const Vst::TChar* text)
{
    return std::u16string (reinterpret_cast<const char16_t*> (text));
}

// A TUID parameter is really a pointer, so it can't be compared by value and its size is lost; the
// length comes from the array instead. The copy gains == for the checks and < for sorting.
std::array<unsigned char, 16> bytesOf (const TUID id)
{
    std::array<unsigned char, 16> bytes {};
    std::memcpy (bytes.data(), id, bytes.size());
    return bytes;
}

// The smallest host context a component and a controller are initialised with.
class TestHost final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const auto text = utf16 ("Quavel module tests");
        // Clears all 128 characters first: the 19 copied next bring no terminator of their own,
        // and the zeros left behind them supply it. A longer name has to stay below 128
        // characters.
        std::fill_n (name, 128, Vst::TChar {});
        std::copy (text.begin(), text.end(), name);
        return kResultOk;
    }

    // Offers no host-made objects; the out pointer is cleared so that the caller is not left with
    // a stale value beside the error code.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }

    // Both IDs lead to the same pointer, as IHostApplication derives from FUnknown. No reference
    // is counted here because the count is constant.
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (wanted, FUnknown::iid) || FUnknownPrivate::iidEqual (wanted, Vst::IHostApplication::iid))
        {
            *obj = static_cast<Vst::IHostApplication*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Lives for the whole test program.
    uint32 PLUGIN_API addRef() override  { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

TestHost testHost;

// Releases a VST3 object when the test is done with it.
struct Releaser
{
    // Taking the base interface lets one deleter serve every VST3 interface type. It gives up one
    // reference instead of deleting, since the object may still be held through others.
    void operator() (FUnknown* object) const
    {
        if (object != nullptr)
            object->release();
    }
};

// Takes over a reference that createInstance or queryInterface has already counted, so wrapping a
// pointer must not add another. It does not call terminate; tests do that themselves before the
// pointer goes out of scope.
template <typename Interface>
using Owned = std::unique_ptr<Interface, Releaser>;

//==============================================================================
class ModuleTest : public ::testing::Test
{
protected:
    // Runs once before the suite's first test, so all its tests share one loaded module. Without a
    // bundle path the pointer stays null, which SetUp turns into a failure with a hint.
    static void SetUpTestSuite()
    {
        const auto& bundle = quavel::test::bundleUnderTest();

        if (! bundle.empty())
            module = std::make_unique<quavel::test::Vst3Module> (quavel::test::moduleBinaryInBundle (bundle));
    }

    // Drops the module here instead of at static destruction. The objects it handed out live in
    // local variables of the tests and have been released by this point.
    static void TearDownTestSuite()
    {
        module.reset();
    }

    // A fatal failure here keeps the test body from running, which is why the helpers below can
    // dereference the module without checking. The null check has to come before error().
    void SetUp() override
    {
        ASSERT_NE (module, nullptr) << "give the Quavel.vst3 bundle folder as argument or in QUAVEL_VST3_BUNDLE";
        ASSERT_EQ (module->error(), "");
    }

    IPluginFactory& factory() const { return *module->factory(); }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. If the call
    // fails, the test is marked failed and the caller still gets a zeroed struct, provided nothing
    // was written to it.
    PClassInfo classInfo (int32 index) const
    {
        PClassInfo info {};
        EXPECT_EQ (factory().getClassInfo (index, &info), kResultOk) << index;
        return info;
    }

    // The result code is not looked at: a refused interface shows as a null pointer, so callers
    // must check for that before use.
    template <typename Interface>
    static Owned<Interface> query (FUnknown& object)
    {
        void* obj = nullptr;
        object.queryInterface (Interface::iid, &obj);
        return Owned<Interface> (static_cast<Interface*> (obj));
    }

    // The index of the first class of a category; -1 when there is none.
    int32 indexOfClass (const char* category) const
    {
        for (int32 i = 0; i < factory().countClasses(); ++i)
            if (std::strcmp (classInfo (i).category, category) == 0)
                return i;

        return -1;
    }

    // Returns null when the category is missing or creation yields no object, so callers assert on
    // the result. A failed initialize is recorded as a test failure, yet the object is still
    // returned.
    template <typename Interface>
    Owned<Interface> createInitialised (const char* category) const
    {
        const auto classIndex = indexOfClass (category);
        EXPECT_GE (classIndex, 0) << "no " << category;

        if (classIndex < 0)
            return nullptr;

        const auto info = classInfo (classIndex);
        void* obj = nullptr;
        EXPECT_EQ (factory().createInstance (info.cid, Interface::iid, &obj), kResultOk) << info.category;
        Owned<Interface> object (static_cast<Interface*> (obj));

        if (object != nullptr)
        {
            EXPECT_EQ (object->initialize (&testHost), kResultOk) << info.category;
        }

        return object;
    }

    // Static because the suite-level set-up and tear-down are static functions and GoogleTest
    // builds a new fixture object for each test.
    static std::unique_ptr<quavel::test::Vst3Module> module;
};

std::unique_ptr<quavel::test::Vst3Module> ModuleTest::module;

//==============================================================================
TEST_F (ModuleTest, ExportsTheFactoryAndThePlatformsEntryFunctions)
{
    EXPECT_NE (module->symbol ("GetPluginFactory"), nullptr);
    EXPECT_NE (module->symbol (quavel::test::Vst3Module::entryFunctionName()), nullptr);
    EXPECT_NE (module->symbol (quavel::test::Vst3Module::exitFunctionName()), nullptr);

    // The exact export list is checked only where exportedNames() gives one. Sorting a copy makes
    // the comparison independent of export order, so the expected names must themselves stay
    // sorted.
    if (const auto names = module->exportedNames())
    {
        auto sorted = *names;
        std::sort (sorted.begin(), sorted.end());
        const std::vector<std::string> expected { "ExitDll", "GetPluginFactory", "InitDll" };
        EXPECT_EQ (sorted, expected);
    }
}

TEST_F (ModuleTest, FactoryInfoNamesTheVendor)
{
    PFactoryInfo info;
    ASSERT_EQ (factory().getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Pellory");
    EXPECT_STREQ (info.url, "https://pellory.com");
    EXPECT_STREQ (info.email, "");
    // Equality, not a bit test: any further flag would fail. The literal on the next line pins the
    // number itself, which a check against the SDK's own constant would not.
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    EXPECT_EQ (info.flags, 16);
}

TEST_F (ModuleTest, ListsItsClassesInOrderThroughEveryFactoryVersion)
{
    auto factory2 = query<IPluginFactory2> (factory());
    auto factory3 = query<IPluginFactory3> (factory());
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    const auto* listing = listingOfThisJuce();

    // Comes after the interface checks, so those still apply to JUCE versions whose class list is
    // unknown.
    if (listing == nullptr || listing->classes.empty())
        GTEST_SKIP() << "no known class list for JUCE version " << std::hex << QUAVEL_JUCE_VERSION;

    const auto& expectedClasses = listing->classes;
    // Fatal on purpose: the loop indexes expectedClasses by the factory's count, and a longer
    // factory list would read past its end.
    ASSERT_EQ (factory().countClasses(), static_cast<int32> (expectedClasses.size()));

    for (int32 i = 0; i < factory().countClasses(); ++i)
    {
        SCOPED_TRACE ("class " + std::to_string (i));
        const auto& expected = expectedClasses[(size_t) i];

        const auto info = classInfo (i);
        EXPECT_STREQ (info.category, expected.category);
        EXPECT_STREQ (info.name, "Quavel");
        EXPECT_EQ (info.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (info.cardinality, 0x7FFFFFFF);

        PClassInfo2 info2 {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info2), kResultOk);
        // Ties the two descriptions together: index i must mean the same class in each factory
        // version.
        EXPECT_EQ (bytesOf (info2.cid), bytesOf (info.cid));
        EXPECT_STREQ (info2.category, expected.category);
        EXPECT_STREQ (info2.name, "Quavel");
        EXPECT_EQ (info2.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (info2.classFlags, 0u);
        EXPECT_STREQ (info2.subCategories, expected.subCategories);
        EXPECT_STREQ (info2.vendor, "Pellory");
        EXPECT_STREQ (info2.version, "1.4.0");

        if (listing->sdkVersion != nullptr)
        {
            EXPECT_STREQ (info2.sdkVersion, listing->sdkVersion);
        }

        // Only some fields are UTF-16 in this struct: name, vendor, version and sdkVersion need
        // converting, while category and subCategories remain plain char strings.
        PClassInfoW infoW {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &infoW), kResultOk);
        EXPECT_EQ (bytesOf (infoW.cid), bytesOf (info.cid));
        EXPECT_STREQ (infoW.category, expected.category);
        EXPECT_EQ (utf16 (infoW.name), u"Quavel");
        EXPECT_EQ (infoW.cardinality, 0x7FFFFFFF);
        EXPECT_EQ (infoW.classFlags, 0u);
        EXPECT_STREQ (infoW.subCategories, expected.subCategories);
        EXPECT_EQ (utf16 (infoW.vendor), u"Pellory");
        EXPECT_EQ (utf16 (infoW.version), u"1.4.0");

        if (listing->sdkVersion != nullptr)
        {
            EXPECT_EQ (utf16 (infoW.sdkVersion), utf16 (listing->sdkVersion));
        }
    }
}

TEST_F (ModuleTest, ClassIdsCarryTheManufacturerAndPluginCodes)
{
    const std::array<unsigned char, 8> codes { 'P', 'l', 'l', 'r', 'Q', 'v', 'e', 'l' };
    std::vector<std::array<unsigned char, 16>> ids;

    for (int32 i = 0; i < factory().countClasses(); ++i)
    {
        const auto id = bytesOf (classInfo (i).cid);
        // Compares bytes 8 to 15, four characters for each code. The COM-style ID layout reorders
        // only the first eight bytes, so this half reads the same on Windows and Linux.
        EXPECT_TRUE (std::equal (codes.begin(), codes.end(), id.begin() + 8)) << "class " << i;
        ids.push_back (id);
    }

    // Sorting brings equal IDs next to each other, so looking at neighbours is enough to find any
    // duplicate.
    std::sort (ids.begin(), ids.end());
    EXPECT_EQ (std::adjacent_find (ids.begin(), ids.end()), ids.end()) << "two classes share an ID";
}

TEST_F (ModuleTest, ComponentHasOneStereoInputAndOutputAndNoEventBuses)
{
    auto component = createInitialised<Vst::IComponent> ("Audio Module Class");
    ASSERT_NE (component, nullptr);

    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
    // Fatal, unlike the event bus checks, because the code below reads bus 0 in both directions.
    ASSERT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    ASSERT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);

    const struct { Vst::BusDirection direction; const char16_t* name; } buses[] {
        { Vst::kInput, u"Input" }, { Vst::kOutput, u"Output" }
    };

    for (const auto& bus : buses)
    {
        Vst::BusInfo info {};
        ASSERT_EQ (component->getBusInfo (Vst::kAudio, bus.direction, 0, info), kResultOk);
        EXPECT_EQ (utf16 (info.name), bus.name);
        EXPECT_EQ (info.channelCount, 2);
        EXPECT_EQ (info.busType, Vst::kMain);
        EXPECT_NE (info.flags & Vst::BusInfo::kDefaultActive, 0u);
    }

    auto processor = query<Vst::IAudioProcessor> (*component);
    ASSERT_NE (processor, nullptr);

    for (const auto direction : { Vst::kInput, Vst::kOutput })
    {
        // Starts at zero, which differs from kStereo, so a call that reports success without
        // writing the arrangement still fails.
        Vst::SpeakerArrangement arrangement = 0;
        EXPECT_EQ (processor->getBusArrangement (direction, 0, arrangement), kResultOk);
        EXPECT_EQ (arrangement, Vst::SpeakerArr::kStereo);
    }

    EXPECT_EQ (processor->canProcessSampleSize (Vst::kSample32), kResultTrue);
    // Accepts any answer other than kResultTrue, as the particular refusal code does not matter.
    EXPECT_NE (processor->canProcessSampleSize (Vst::kSample64), kResultTrue);

    // A host creates the controller from the ID the component reports, so it has to equal the one
    // the factory lists.
    TUID controllerId {};
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
    const auto controllerIndex = indexOfClass ("Component Controller Class");
    ASSERT_GE (controllerIndex, 0);
    EXPECT_EQ (bytesOf (controllerId), bytesOf (classInfo (controllerIndex).cid));

    EXPECT_EQ (component->terminate(), kResultOk);
}

TEST_F (ModuleTest, ControllerOffersTheParametersWithBypassAndProgramsFlagged)
{
    // A host connects the controller to its component before it reads the parameters.
    auto component = createInitialised<Vst::IComponent> ("Audio Module Class");
    auto controller = createInitialised<Vst::IEditController> ("Component Controller Class");
    ASSERT_NE (component, nullptr);
    ASSERT_NE (controller, nullptr);

    auto componentPoint = query<Vst::IConnectionPoint> (*component);
    auto controllerPoint = query<Vst::IConnectionPoint> (*controller);
    ASSERT_NE (componentPoint, nullptr);
    ASSERT_NE (controllerPoint, nullptr);
    // Each side is told about its peer separately, so two calls are needed.
    EXPECT_EQ (componentPoint->connect (controllerPoint.get()), kResultOk);
    EXPECT_EQ (controllerPoint->connect (componentPoint.get()), kResultOk);

    std::vector<std::u16string> titles;
    std::vector<std::u16string> bypassTitles;
    std::vector<int32> programStepCounts;

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller->getParameterInfo (i, info), kResultOk);

        // Program parameters are set aside before the title and automation checks, so they neither
        // appear in expectedTitles nor have to be automatable.
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
        {
            programStepCounts.push_back (info.stepCount);
            continue;
        }

        titles.push_back (utf16 (info.title));
        EXPECT_NE (info.flags & Vst::ParameterInfo::kCanAutomate, 0) << i;

        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypassTitles.push_back (titles.back());
    }

    const std::vector<std::u16string> expectedTitles {
        u"Quavel", u"Speed", u"Free Speed", u"Chirp", u"Beak", u"Flutter", u"Feathers", u"Seed", u"Bypass"
    };
    // Whole-vector comparison checks order and count too, so adding, renaming or moving a
    // parameter means updating the list above.
    EXPECT_EQ (titles, expectedTitles);
    EXPECT_EQ (bypassTitles, std::vector<std::u16string> { u"Bypass" });
    // A step count is one less than the number of values: sixteen programs give 15. A second
    // program parameter would add an element and fail as well.
    EXPECT_EQ (programStepCounts, std::vector<int32> { 15 }) << "one program list of sixteen entries";

    // Undo the connection while both objects are still initialised, then terminate them; the
    // references are released only when the local variables go out of scope.
    controllerPoint->disconnect (componentPoint.get());
    componentPoint->disconnect (controllerPoint.get());
    EXPECT_EQ (controller->terminate(), kResultOk);
    EXPECT_EQ (component->terminate(), kResultOk);
}

} // namespace
