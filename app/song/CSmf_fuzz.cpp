// Outside song bytes through the program's song model: reading, splitting and merging the
// tracks, and writing.
#include "song/CSmf.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CSmf song;
    song.Parse(data, size);
    CSmf::ByteArray written;
    song.Serialize(written);
    song.SplitTracks();
    song.MergeTracks();
    song.Serialize(written);
    return 0;
}
