// Fuzz target: each input, written as a whole phrase file, goes through the reader.
#include "work/CArticSmf.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/qv_fuzz_phrase_smf_" + std::to_string(::getpid()) + ".mid";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    const bool written = size == 0 || std::fwrite(data, 1, size, f) == size;
    std::fclose(f);
    if (!written) return 0;
    CArticSmf smf;
    smf.LoadSmf(path);
    return 0;
}
