#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace quavel::test
{

// The Quavel.vst3 bundle folder under test: the first argument left after GoogleTest took
// its own, or else the environment variable QUAVEL_VST3_BUNDLE. Empty when neither is given.
inline std::filesystem::path bundleFromArguments (int argc, char** argv)
{
    const char* given = argc > 1 ? argv[1] : std::getenv ("QUAVEL_VST3_BUNDLE");

    if (given == nullptr || *given == 0)
        return {};

    // "Contents/x86_64-linux/../.." normalises to a path ending in a separator: drop it.
    auto bundle = std::filesystem::absolute (given).lexically_normal();
    return bundle.has_filename() ? bundle : bundle.parent_path();
}

// The bundle the running test program was given; main sets it before the tests run.
inline std::filesystem::path& bundleUnderTest()
{
    static std::filesystem::path bundle;
    return bundle;
}

// The platform's module binary inside a bundle folder.
inline std::filesystem::path moduleBinaryInBundle (const std::filesystem::path& bundle)
{
   #if defined (_WIN32)
    return bundle / "Contents" / "x86_64-win" / bundle.filename();
   #else
    return bundle / "Contents" / "x86_64-linux" / bundle.filename().replace_extension (".so");
   #endif
}

} // namespace quavel::test
