#pragma once

#include <pluginterfaces/base/ipluginbase.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quavel::test
{

// Loads a VST3 module binary the way a host does: open the library, call the platform's
// entry function, fetch the factory; the destructor releases the factory, calls the exit
// function and closes the library.
class Vst3Module
{
public:
    explicit Vst3Module (const std::filesystem::path& binary);
    ~Vst3Module();

    Vst3Module (const Vst3Module&) = delete;
    Vst3Module& operator= (const Vst3Module&) = delete;

    // Empty when the module is loaded and its factory answered; otherwise what went wrong.
    const std::string& error() const noexcept              { return problem; }
    Steinberg::IPluginFactory* factory() const noexcept    { return pluginFactory; }

    void* symbol (const char* name) const;

    // The names the module's binary exports, where this platform lets a test read them from
    // the loaded image (Windows); on other platforms the build's symbol check covers it.
    std::optional<std::vector<std::string>> exportedNames() const;

    // The entry and exit functions this platform's hosts call around the factory.
    static const char* entryFunctionName();
    static const char* exitFunctionName();

private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string problem;
};

} // namespace quavel::test
