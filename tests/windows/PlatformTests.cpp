/*
 * Checks on Windows where the processor keeps its presets and which resources the built module
 * carries. The preset test asks a live processor for its folder, while the module tests read the
 * file named by an environment variable without running its code. Their fixture loads the version
 * block afresh for each test, and query() hands out pointers into that buffer. The manifest test
 * needs just the path.
 */
#include "processor/QuavelAudioProcessor.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#include <windows.h>

namespace
{
    juce::String environment (const char* name)
    {
        return juce::SystemStats::getEnvironmentVariable (name, {});
    }

    // The built module's file, handed over by the test runner.
    juce::String modulePath()
    {
        // LoadLibraryExW requires backslashes in a path, so forward slashes from the runner are
        // converted here.
        return environment ("QUAVEL_VST3_MODULE").replaceCharacter ('/', '\\');
    }
}

//==============================================================================
TEST (WindowsPresetRoot, LiesUnderTheUsersRoamingApplicationDataFolder)
{
    QuavelAudioProcessor processor;
    const auto profile = environment ("USERPROFILE");
    const auto roaming = environment ("APPDATA");
    // The expected path below is built on APPDATA, so a roaming folder redirected away from the
    // profile stops the test here.
    ASSERT_TRUE (profile.isNotEmpty());
    ASSERT_TRUE (roaming.equalsIgnoreCase (profile + "\\AppData\\Roaming")) << roaming;

    const auto root = processor.getPresetRootFolder().getFullPathName();
    std::cout << "preset root: " << root << std::endl;
    const auto expected = roaming + "\\Application Support\\Pellory\\Quavel\\Presets";
    EXPECT_TRUE (root.equalsIgnoreCase (expected)) << root << " should be " << expected;
}

//==============================================================================
class WindowsModuleResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a
        // filled versionInfo.
        ASSERT_TRUE (path.isNotEmpty()) << "QUAVEL_VST3_MODULE is not set";
        DWORD ignored = 0;
        const auto size = GetFileVersionInfoSizeW (path.toWideCharPointer(), &ignored);
        ASSERT_GT (size, 0u) << path;
        versionInfo.resize (size);
        ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, size, versionInfo.data()));
    }

    // The result points into versionInfo: it must not be freed and lasts as long as the fixture. A
    // missing block gives nullptr. The length counts bytes for the root and translation blocks,
    // but characters for strings.
    template <typename Value>
    const Value* query (const juce::String& subBlock, UINT& length)
    {
        void* value = nullptr;
        length = 0;
        if (! VerQueryValueW (versionInfo.data(), subBlock.toWideCharPointer(), &value, &length))
            return nullptr;
        return static_cast<const Value*> (value);
    }

    const juce::String path = modulePath();
    std::vector<char> versionInfo;
};

TEST_F (WindowsModuleResourcesTest, FixedVersionInformation)
{
    UINT length = 0;
    const auto* fixed = query<VS_FIXEDFILEINFO> ("\\", length);
    ASSERT_NE (fixed, nullptr);
    ASSERT_EQ (length, sizeof (VS_FIXEDFILEINFO));
    EXPECT_EQ (fixed->dwSignature, 0xFEEF04BDu);
    // The major number sits in the high word and the minor in the low: 1.4 is 0x00010004.
    EXPECT_EQ (fixed->dwFileVersionMS, (1u << 16) | 4u);
    EXPECT_EQ (fixed->dwFileVersionLS, 0u);
    EXPECT_EQ (fixed->dwProductVersionMS, 0u);
    EXPECT_EQ (fixed->dwProductVersionLS, 0u);
    EXPECT_EQ (fixed->dwFileFlags, 0u);
    EXPECT_EQ (fixed->dwFileType, static_cast<DWORD> (VFT_DLL));
}

TEST_F (WindowsModuleResourcesTest, TranslationIsUsEnglishInCodePage1252)
{
    UINT length = 0;
    const auto* translation = query<WORD> ("\\VarFileInfo\\Translation", length);
    ASSERT_NE (translation, nullptr);
    ASSERT_EQ (length, 2 * sizeof (WORD));
    // These two words name the string table read below: 0x0409 and 1252, which is 0x04E4, give
    // "040904E4".
    EXPECT_EQ (translation[0], 0x0409);
    EXPECT_EQ (translation[1], 1252);
}

TEST_F (WindowsModuleResourcesTest, StringTableEntries)
{
    const std::pair<const char*, const char*> entries[] {
        { "CompanyName", "Pellory" }, { "FileDescription", "Quavel" }, { "FileVersion", "1.4.0" },
        { "ProductName", "Quavel" },  { "ProductVersion", "1.4.0" }
    };

    for (const auto& [name, expected] : entries)
    {
        UINT length = 0;
        const auto* value = query<wchar_t> (juce::String ("\\StringFileInfo\\040904E4\\") + name, length);
        ASSERT_NE (value, nullptr) << name;
        EXPECT_EQ (juce::String (value).toStdString(), expected) << name;
    }
}

TEST_F (WindowsModuleResourcesTest, ManifestActivatesAsResource2)
{
    const auto module = LoadLibraryExW (path.toWideCharPointer(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE (module, nullptr);
    // The lookup names the language too, so a manifest stored under another one alone would not
    // match.
    EXPECT_NE (FindResourceExW (module, MAKEINTRESOURCEW (24) /* RT_MANIFEST */, MAKEINTRESOURCEW (2), MAKELANGID (LANG_ENGLISH, SUBLANG_ENGLISH_US)), nullptr);
    FreeLibrary (module);

    // Windows parses the manifest and resolves its dependencies when a context is made of it.
    ACTCTXW context {};
    context.cbSize = sizeof (context);
    // Without this flag lpResourceName is ignored.
    context.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    context.lpSource = path.toWideCharPointer();
    context.lpResourceName = MAKEINTRESOURCEW (2);
    const auto handle = CreateActCtxW (&context);
    // Failure is reported as INVALID_HANDLE_VALUE, not null.
    ASSERT_NE (handle, INVALID_HANDLE_VALUE) << "error " << GetLastError();
    ReleaseActCtx (handle);
}
