// Fuzz target: each input, written as a whole phrase file, goes through the reader.
#include "work/CArticSmf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The input's file, removed on every way out.
class TempFile {
public:
    TempFile() : m_path("/tmp/qv_fuzz_phrase_smf_" + std::to_string(::getpid()) + ".mid") {}
    ~TempFile() { std::remove(m_path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return m_path; }
    bool Write(const std::uint8_t* data, std::size_t size) const
    {
        std::FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!f) return false;
        const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
        return std::fclose(f) == 0 && written;
    }

private:
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TempFile file;
    if (!file.Write(data, size)) return 0;
    CArticSmf smf;
    smf.LoadSmf(file.Path());
    return 0;
}
