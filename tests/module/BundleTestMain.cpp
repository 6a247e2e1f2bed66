// main of the test programs that load the built bundle: the bundle folder comes as the first
// argument after GoogleTest's own, or from QUAVEL_VST3_BUNDLE.
#include "BundleLocation.h"

#if QUAVEL_TEST_HOSTS_WITH_JUCE
 #include <juce_events/juce_events.h>
#endif

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    quavel::test::bundleUnderTest() = quavel::test::bundleFromArguments (argc, argv);

   #if QUAVEL_TEST_HOSTS_WITH_JUCE
    juce::ScopedJuceInitialiser_GUI juce;
   #endif

    return RUN_ALL_TESTS();
}
