// JUCE includes jpeglib.h inside its own namespace and expects `boolean` there; with MinGW
// the type comes from the Windows headers in the global namespace.
#pragma GCC system_header
#include_next <jpeglib.h>
using ::boolean;
