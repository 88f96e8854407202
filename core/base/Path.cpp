/*
 * Treats names as byte strings in which "\" and "/" both separate, and looks files up on a disk
 * that may care about letter case. The text functions normalize first and then look only for "/".
 * FindNoCase builds on them: it splits the name into components and goes down one folder at a
 * time, reading a folder's entries only when the exact spelling does not exist.
 */
#include "base/Path.h"

#include "base/Cp932.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace qv {

ByteString Path::Normalize(const ByteString& name)
{
    ByteString out = name;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (Cp932::IsLeadByte(out[i]) && i + 1 < out.size()) {
            ++i; // a trail byte may be 0x5C; it is not a separator
            continue;
        }
        if (out[i] == '\\') out[i] = '/';
    }
    return out;
}

bool Path::IsAbsolute(const ByteString& name)
{
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\') return true;
    const unsigned char c = static_cast<unsigned char>(name[0]);
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return name.size() > 2 && letter && name[1] == ':';
}

ByteString Path::Join(const ByteString& folder, const ByteString& name)
{
    if (folder.empty()) return name;
    ByteString f = Normalize(folder);
    ByteString n = Normalize(name);
    while (!n.empty() && n[0] == '/') n.erase(0, 1);
    // f cannot be empty here: the folder was checked above and Normalize keeps the length.
    if (f.back() != '/') f += '/';
    return f + n;
}

ByteString Path::FileName(const ByteString& name)
{
    ByteString n = Normalize(name);
    // A plain byte search is enough, since a CP932 trail byte is 0x40 or above and so cannot be
    // "/" (0x2F).
    std::size_t p = n.rfind('/');
    return p == ByteString::npos ? n : n.substr(p + 1);
}

ByteString Path::Folder(const ByteString& name)
{
    ByteString n = Normalize(name);
    std::size_t p = n.rfind('/');
    if (p == ByteString::npos) return ByteString();
    return p == 0 ? ByteString("/") : n.substr(0, p);
}

// Splits at separators and drops empty pieces, so "/a//b/" gives "a" and "b", and "/" gives
// nothing.
static std::vector<ByteString> Components(const ByteString& name)
{
    std::vector<ByteString> parts;
    ByteString n = Path::Normalize(name);
    std::size_t start = 0;
    while (start <= n.size()) {
        std::size_t p = n.find('/', start);
        if (p == ByteString::npos) p = n.size();
        if (p > start) parts.push_back(n.substr(start, p - start));
        start = p + 1;
    }
    return parts;
}

bool Path::HasParentStep(const ByteString& name)
{
    for (const ByteString& c : Components(name))
        if (c == "..") return true;
    return false;
}

bool Path::Exists(const ByteString& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0;
}

bool Path::IsFile(const ByteString& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Path::IsDirectory(const ByteString& name)
{
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Folds by byte range rather than with toupper, so the locale has no influence.
static unsigned char FoldAscii(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool Path::EqualNoCase(const ByteString& a, const ByteString& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (Cp932::IsLeadByte(ca)) {
            // Both bytes must match as they are: a trail byte can have the value of an ASCII
            // letter, and folding it would equate two different characters.
            if (ca != cb || i + 1 >= a.size() || a[i + 1] != b[i + 1]) return false;
            ++i;
            continue;
        }
        if (FoldAscii(ca) != FoldAscii(cb)) return false;
    }
    return true;
}

bool Path::FindNoCase(const ByteString& folder, const ByteString& name, ByteString& found)
{
    const std::vector<ByteString> parts = Components(name);
    if (parts.empty()) return false;
    ByteString current = folder.empty() ? ByteString(".") : Normalize(folder);
    for (const ByteString& part : parts) {
        // The exact spelling is tried first, so it wins over an entry that differs only in case,
        // and the folder need not be read.
        ByteString exact = Join(current, part);
        if (Exists(exact)) {
            current = exact;
            continue;
        }
        DIR* dir = ::opendir(current.c_str());
        if (!dir) return false;
        ByteString match;
        // Entries come in no fixed order; when several differ from the part only in case, the
        // first one read is taken, with no return to the others if a later component fails.
        while (dirent* e = ::readdir(dir)) {
            if (EqualNoCase(e->d_name, part)) {
                // Copied, since the entry's memory may be gone after closedir.
                match = e->d_name;
                break;
            }
        }
        ::closedir(dir);
        if (match.empty()) return false;
        current = Join(current, match);
    }
    // Written only once all components are found, so a failed search leaves the caller's string
    // untouched.
    found = current;
    return true;
}

} // namespace qv
