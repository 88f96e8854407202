// File names as the engine sees them.
//
// Engine texts write folders with "\"; here "/" is the separator and "\" is read as one.
// Library file names compare without regard to letter case, so a file in the library folder
// is found whatever case its name is written in.
#pragma once

#include "base/ByteString.h"

namespace qv {

class Path {
public:
    // Every "\" replaced by "/".
    static ByteString Normalize(const ByteString& name);
    // True for a name that begins with "/" (or "\"), or that has more than two bytes, an ASCII
    // letter first and ":" second ("A:" alone is a plain name).
    static bool IsAbsolute(const ByteString& name);
    // folder and name joined with exactly one "/" between them (name alone when folder is empty).
    static ByteString Join(const ByteString& folder, const ByteString& name);
    // The part after the last separator.
    static ByteString FileName(const ByteString& name);
    // The part before the last separator ("" when there is none, "/" for a name in the root).
    static ByteString Folder(const ByteString& name);
    // True when the name has a ".." component.
    static bool HasParentStep(const ByteString& name);

    static bool Exists(const ByteString& name);
    static bool IsFile(const ByteString& name);
    static bool IsDirectory(const ByteString& name);

    // Finds name (which may have several components) below folder, each component matched
    // exactly first and else without regard to ASCII letter case (two-byte characters compared
    // as they are). On success writes the real path and returns true; a name without any
    // component finds nothing.
    static bool FindNoCase(const ByteString& folder, const ByteString& name, ByteString& found);

    // Equality without regard to ASCII letter case, keeping two-byte characters whole.
    static bool EqualNoCase(const ByteString& a, const ByteString& b);
};

} // namespace qv
