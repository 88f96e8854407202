/*
 * Reads and writes whole files through binary streams, so line ends are never translated on the
 * way. Both ReadLines overloads run the same template and differ only in the container their
 * lambda appends to. ReadBytes replaces what its output held, where ReadLines adds to it.
 */
#include "base/TextFile.h"

#include <fstream>
#include <iterator>

namespace qv {

template <class Sink>
static bool ReadLinesInto(const ByteString& path, Sink add)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    // A last line without an LF still counts, while an LF at the very end adds no empty line:
    // "a\n" gives one line.
    while (std::getline(in, line)) {
        // getline takes off the LF only, so the CR of a CR LF end is still here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        add(line);
    }
    return true;
}

bool TextFile::ReadLines(const ByteString& path, StringList& out)
{
    return ReadLinesInto(path, [&](const std::string& l) { out.AddTail(l); });
}

bool TextFile::ReadLines(const ByteString& path, std::vector<ByteString>& out)
{
    return ReadLinesInto(path, [&](const std::string& l) { out.push_back(l); });
}

bool TextFile::WriteLines(const ByteString& path, const StringList& lines)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const ByteString& l : lines) out << l << "\r\n";
    return static_cast<bool>(out);
}

bool TextFile::ReadBytes(const ByteString& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    // A failed open leaves out as it was; a read that throws empties it.
    if (!in) return false;
    // A folder opens, but reading it throws.
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        out.clear();
        return false;
    }
    return !in.bad();
}

bool TextFile::WriteBytes(const ByteString& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace qv
