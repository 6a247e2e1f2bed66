/*
 * Turns a state blob or a preset file into text and decides whether that text may go on to the XML
 * parser. Both readers answer a refusal with an empty string, which isAcceptable also refuses, so
 * a caller can pass either result straight on. The check is one forward pass by a DocumentScanner
 * made for that call. Its methods share a cursor, a depth and an item count; a step that meets
 * something refused returns false, and that ends the scan.
 */
#include "SavedDocument.h"

#include <cstring>

#if JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #ifndef WIN32_LEAN_AND_MEAN
  #define WIN32_LEAN_AND_MEAN
 #endif
 #include <windows.h>
#else
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
// The first word of a blob written by juce::AudioProcessor::copyXmlToBinary.
constexpr juce::uint32 blobMagic = 0x21324356;
// The magic word and the text length, four little-endian bytes each; the text starts right after
// them.
constexpr int blobHeaderBytes = 8;

constexpr size_t readChunkBytes = 4096;

//==============================================================================
// Reads a regular file, never a device or a pipe, and no more than the document limit.
// The file is opened without blocking and checked on the open handle, so it cannot be swapped
// for something else between the check and the read.
#if JUCE_WINDOWS
bool readRegularFile (const juce::File& file, juce::MemoryBlock& data)
{
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);

    if (handle == INVALID_HANDLE_VALUE)
        return false;

    LARGE_INTEGER size {};
    // Turns an oversized file away before any read. Others may still write to the open file, so
    // the loop checks the running total as well.
    auto ok = GetFileType (handle) == FILE_TYPE_DISK && GetFileSizeEx (handle, &size) != 0
                && size.QuadPart <= SavedDocument::maxBytes;

    // Replaces what the block held. The block gets its final size when the stream is destroyed, so
    // read it only after this function returns.
    juce::MemoryOutputStream out (data, false);
    char chunk[readChunkBytes];

    while (ok)
    {
        DWORD bytesRead = 0;
        ok = ReadFile (handle, chunk, (DWORD) sizeof (chunk), &bytesRead, nullptr) != 0
               && out.getDataSize() + bytesRead <= (size_t) SavedDocument::maxBytes;

        if (! ok || bytesRead == 0)
            break;

        out.write (chunk, bytesRead);
    }

    CloseHandle (handle);
    return ok;
}
#else
bool readRegularFile (const juce::File& file, juce::MemoryBlock& data)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would wait here, before fstat could
    // refuse it.
    const auto fd = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    struct stat info {};
    auto ok = fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_size <= SavedDocument::maxBytes;

    juce::MemoryOutputStream out (data, false);
    char chunk[readChunkBytes];

    while (ok)
    {
        const auto bytesRead = read (fd, chunk, sizeof (chunk));

        // A signal interrupted the read before any data arrived; ok is still true, so the loop
        // tries again.
        if (bytesRead < 0 && errno == EINTR)
            continue;

        // The sign test must come first: after 4096 bytes, a failed read's -1 cast to size_t would
        // wrap the sum to 4095 and pass the limit.
        ok = bytesRead >= 0 && out.getDataSize() + (size_t) bytesRead <= (size_t) SavedDocument::maxBytes;

        if (! ok || bytesRead == 0)
            break;

        out.write (chunk, (size_t) bytesRead);
    }

    close (fd);
    return ok;
}
#endif

//==============================================================================
bool startsWith (const char* text, const char* prefix) noexcept
{
    return std::strncmp (text, prefix, std::strlen (prefix)) == 0;
}

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigitIn (char c, bool hex) noexcept
{
    return (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
}

// Walks the text once, without recursion, through the constructs the framework's parser knows,
// and stops at the first one that our format has no use for.
class DocumentScanner
{
public:
    explicit DocumentScanner (const char* text) noexcept : p (text) {}

    // True means that nothing refused was met, not that the document is well formed: "<a>" passes
    // with depth still 1, and tag names are not compared. Each branch must advance p or return, or
    // the loop would never end.
    bool accepts() noexcept
    {
        skipDeclaration();

        while (*p != 0)
        {
            if (*p == '&')
            {
                if (! skipReference())
                    return false;
            }
            else if (*p != '<')
            {
                ++p;
            }
            else if (! skipMarkup())
            {
                return false;
            }
        }

        return true;
    }

private:
    void skipDeclaration() noexcept
    {
        auto* start = p;

        while (isSpace (*start))
            ++start;

        // The character after "<?xml" tells a declaration from "<?xml-stylesheet". If this doesn't
        // match, or "?>" is missing, p stays put and skipMarkup refuses the "<?".
        if (startsWith (start, "<?xml") && (isSpace (start[5]) || start[5] == '?'))
            if (const auto* end = std::strstr (start, "?>"))
                p = end + 2;
    }

    bool skipMarkup() noexcept
    {
        // Comments and CDATA also begin with "<!", so they must be tried before the general
        // refusal below.
        if (startsWith (p, "<!--"))
            return skipPast ("<!--", "-->");

        if (startsWith (p, "<![CDATA["))
            return skipPast ("<![CDATA[", "]]>");

        // A document type, entity declarations, a processing instruction.
        if (p[1] == '!' || p[1] == '?')
            return false;

        return p[1] == '/' ? closeElement() : openElement();
    }

    bool skipPast (const char* opening, const char* closing) noexcept
    {
        // Searching after the opening keeps "<!-->" from closing itself with its own dashes.
        const auto* end = std::strstr (p + std::strlen (opening), closing);

        if (end == nullptr)
            return false;

        p = end + std::strlen (closing);
        return true;
    }

    bool closeElement() noexcept
    {
        const auto* end = std::strchr (p, '>');

        // Refusing an end tag at depth 0 keeps the depth from going negative, which would let
        // later elements nest deeper than the limit.
        if (end == nullptr || depth == 0)
            return false;

        --depth;
        p = end + 1;
        return true;
    }

    // From the '<' to the end of the start tag; an empty-element tag closes again at once.
    bool openElement() noexcept
    {
        // The root makes depth 1 and its child 2; an element inside that child makes 3 and is
        // refused.
        if (++depth > SavedDocument::maxDepth || ! countItem())
            return false;

        ++p;

        while (*p != 0)
        {
            const auto c = *p;

            if (c == '>')
            {
                ++p;
                return true;
            }

            if (c == '/' && p[1] == '>')
            {
                p += 2;
                --depth;
                return true;
            }

            if (c == '<')
                return false;

            // Quoted values are skipped whole, so a '>', '<' or '=' inside one is not taken for
            // markup. The cursor is then already past the closing quote, hence no further step.
            if (c == '"' || c == '\'')
            {
                if (! skipQuoted (c))
                    return false;

                continue;
            }

            // Each '=' outside quotes counts as one attribute: <PARAM id="speed" value="2"/> uses
            // three items.
            if (c == '=' && ! countItem())
                return false;

            ++p;
        }

        return false;
    }

    bool skipQuoted (char quote) noexcept
    {
        ++p;

        while (*p != quote)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (! skipReference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        ++p;
        return true;
    }

    // The predefined entities (the parser ignores their letter case) and character references.
    bool skipReference() noexcept
    {
        for (const auto* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        {
            if (juce::CharacterFunctions::compareIgnoreCaseUpTo (juce::CharPointer_UTF8 (p), juce::CharPointer_ASCII (name),
                                                                 (int) std::strlen (name)) == 0)
            {
                p += std::strlen (name);
                return true;
            }
        }

        if (p[1] != '#')
            return false;

        const auto hex = p[2] == 'x' || p[2] == 'X';
        // For "&#x41;" the digits start at p + 3, end stops on the ';' at p + 5, and p moves on by
        // 6.
        const auto* digits = p + (hex ? 3 : 2);
        const auto maxDigits = hex ? 8 : 12;   // the parser's own limits
        auto* end = digits;

        // Stops at the digit limit, so a ninth hex digit stands where ';' must be and the
        // reference is refused.
        while (isDigitIn (*end, hex) && end - digits < maxDigits)
            ++end;

        if (end == digits || *end != ';')
            return false;

        p = end + 1;
        return true;
    }

    bool countItem() noexcept
    {
        return ++items <= SavedDocument::maxItems;
    }

    // Borrowed, zero-terminated text that must outlive the scanner.
    const char* p;
    int depth = 0, items = 0;
};
} // namespace

//==============================================================================
juce::String SavedDocument::textOfBlob (const void* data, int sizeInBytes)
{
    // The size test comes before the magic word is read, so a short blob is never read past its
    // end.
    if (data == nullptr || sizeInBytes <= blobHeaderBytes || juce::ByteOrder::littleEndianInt (data) != blobMagic)
        return {};

    // A declared length of 0x80000000 or more turns negative here and is refused below with zero.
    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declaredLength <= 0)
        return {};

    // The shorter length wins: a 108-byte blob declaring 500 yields 100 bytes, and one declaring
    // 60 yields 60.
    const auto length = juce::jmin (sizeInBytes - blobHeaderBytes, declaredLength);

    if (length > maxBytes)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data) + blobHeaderBytes, length);
}

juce::String SavedDocument::textOfFile (const juce::File& file)
{
    juce::MemoryBlock data;

    if (! readRegularFile (file, data))
        return {};

    // As the framework reads a file: UTF-8 with or without a byte-order mark, or UTF-16 with one.
    return juce::String::createStringFromData (data.getData(), (int) data.getSize());
}

bool SavedDocument::isAcceptable (const juce::String& text)
{
    return text.isNotEmpty() && DocumentScanner (text.toRawUTF8()).accepts();
}
