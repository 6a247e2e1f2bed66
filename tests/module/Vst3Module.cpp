/*
 * Opens a plug-in binary in three steps, library, entry function, factory, and undoes in the
 * destructor just the steps that succeeded. A failed step stores a message and ends the
 * constructor early, so a caller reads the error before using the factory. The Windows and dlopen
 * variants sit behind the same small helper functions, which leaves the class logic free of
 * platform types except where it walks the export table.
 */
#include "Vst3Module.h"

#if defined (_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

namespace quavel::test
{

namespace
{
   #if defined (_WIN32)
    using EntryFunction = bool (*)();

    void* openLibrary (const std::filesystem::path& binary)   { return LoadLibraryW (binary.c_str()); }
    void closeLibrary (void* library)                         { FreeLibrary (static_cast<HMODULE> (library)); }
    std::string lastLibraryError()                            { return "LoadLibraryW failed, error " + std::to_string (GetLastError()); }

    void* findSymbol (void* library, const char* name)
    {
        return reinterpret_cast<void*> (GetProcAddress (static_cast<HMODULE> (library), name));
    }

    bool callEntry (void* function, void*)                    { return reinterpret_cast<EntryFunction> (function)(); }
   #else
    using EntryFunction = bool (*)(void*);

    // RTLD_NOW resolves undefined symbols while loading, so a missing one is reported here and not
    // at a later call. RTLD_LOCAL keeps the module's symbols from serving libraries loaded
    // afterwards.
    void* openLibrary (const std::filesystem::path& binary)   { return dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL); }
    void closeLibrary (void* library)                         { dlclose (library); }
    // dlerror answers null when no error is pending, and a std::string must not be built from
    // null.
    std::string lastLibraryError()                            { const char* e = dlerror(); return e != nullptr ? e : "dlopen failed"; }
    void* findSymbol (void* library, const char* name)        { return dlsym (library, name); }
    bool callEntry (void* function, void* library)            { return reinterpret_cast<EntryFunction> (function)(library); }
   #endif

    using ExitFunction = bool (*)();
    using GetFactoryFunction = Steinberg::IPluginFactory* (PLUGIN_API*)();
}

const char* Vst3Module::entryFunctionName()
{
   #if defined (_WIN32)
    return "InitDll";
   #else
    return "ModuleEntry";
   #endif
}

const char* Vst3Module::exitFunctionName()
{
   #if defined (_WIN32)
    return "ExitDll";
   #else
    return "ModuleExit";
   #endif
}

Vst3Module::Vst3Module (const std::filesystem::path& binary)
{
    library = openLibrary (binary);

    if (library == nullptr)
    {
        problem = "cannot load " + binary.string() + ": " + lastLibraryError();
        return;
    }

    auto* entry = symbol (entryFunctionName());

    // A null entry short-circuits the call, and the same test then picks the wording: "is missing"
    // or "failed".
    if (entry == nullptr || ! callEntry (entry, library))
    {
        problem = std::string (entryFunctionName()) + (entry == nullptr ? " is missing" : " failed");
        return;
    }

    // Set only once the entry function has succeeded, so the exit function is never called without
    // a matching entry. A null factory further down still gets its exit call.
    entered = true;

    auto* getFactory = reinterpret_cast<GetFactoryFunction> (symbol ("GetPluginFactory"));
    pluginFactory = getFactory != nullptr ? getFactory() : nullptr;

    if (pluginFactory == nullptr)
        problem = getFactory == nullptr ? "GetPluginFactory is missing" : "GetPluginFactory answered null";
}

Vst3Module::~Vst3Module()
{
    // The factory's code lives in the library, so it must be released before the exit call and the
    // unload.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (entered)
        if (auto* exit = reinterpret_cast<ExitFunction> (symbol (exitFunctionName())))
            exit();

    if (library != nullptr)
        closeLibrary (library);
}

void* Vst3Module::symbol (const char* name) const
{
    return library != nullptr ? findSymbol (library, name) : nullptr;
}

std::optional<std::vector<std::string>> Vst3Module::exportedNames() const
{
   #if defined (_WIN32)
    if (library == nullptr)
        return std::nullopt;

    // The loaded image is laid out as on disk: walk its export directory.
    const auto* base = static_cast<const unsigned char*> (library);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*> (base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*> (base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];

    std::vector<std::string> names;

    // A module without an export directory gives an empty list, which differs from nullopt, the
    // answer when no library is loaded.
    if (directory.VirtualAddress == 0)
        return names;

    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*> (base + directory.VirtualAddress);
    const auto* nameOffsets = reinterpret_cast<const DWORD*> (base + exports->AddressOfNames);

    // Each entry is an offset from the image base to a null-terminated name; functions exported by
    // ordinal alone do not appear.
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        names.emplace_back (reinterpret_cast<const char*> (base + nameOffsets[i]));

    return names;
   #else
    return std::nullopt;
   #endif
}

} // namespace quavel::test
