// qv_artic_report: what a voice's built-in rule script does to a song's channel.
//
//   qv_artic_report <voice row> <style name | song.mid> [channel] [seed] [converted.mid]
//
// A style name ("rock-solo", "walking-bass", ...) converts that generated style song (seed 1
// unless given); a file converts the channel (0 unless given) of that song. The conversion runs
// as the program's (grouping time 480, or QV_GROUPING when set), with the engine's random state
// set to the seed, and the articulation report of the channel is printed; the converted song is
// saved when a last path is given. Run it from a folder that holds the template folder Lib (the
// build copies Lib beside the tool).
#include "ArticulationReport.h"
#include "ChannelConversion.h"
#include "StyleSongs.h"

#include "convert/ConvertThread.h"
#include "rules/RuleFileList.h"
#include "song/VoiceTables.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <voice row> <style name | song.mid> [channel] [seed] [converted.mid]\n", argv[0]);
        return 2;
    }
    initDrumInformation();
    initVoiceTable();
    initVexaVoiceTable();
    const int row = std::atoi(argv[1]);
    const std::uint32_t seed = argc > 4 ? std::uint32_t(std::strtoul(argv[4], nullptr, 10)) : 1u;
    qvtest::Bytes song;
    ChannelRequest request;
    request.voiceRow = row;
    Style style;
    if (styleByName(argv[2], &style)) {
        StyleSong s = makeStyleSong(style, seed);
        song = std::move(s.smf);
        request.channel = s.channel;
    } else {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        song.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (argc > 3) request.channel = static_cast<std::uint8_t>(std::atoi(argv[3]) & 15);
    if (const char* g = std::getenv("QV_GROUPING")) request.resolution = std::atoi(g);
    const RuleFileList files;
    const QByteArray name = ConvertThread::getRuleFileName(row);
    const RuleFile* script = files.Find(name);
    if (!script) {
        std::fprintf(stderr, "voice row %d names no built-in script\n", row);
        return 1;
    }
    const ConversionOutcome out = convertOnce(song, request, *script, seed);
    std::printf("script %s, voice row %d, channel %d, seed %u\n", name.constData(), row, request.channel, seed);
    if (!out.result) {
        std::printf("conversion failed\n");
        return 1;
    }
    if (argc > 5) {
        std::ofstream save(argv[5], std::ios::binary);
        save.write(reinterpret_cast<const char*>(out.song.data()), std::streamsize(out.song.size()));
    }
    if (out.storeHasErrors || out.messageBoxes)
        std::printf("errors: %s (%d message boxes)\n", out.firstError.c_str(), out.messageBoxes);
    const ArticulationCounts counts =
        articulationReport(readChannel(song, request.channel), readChannel(out.song, request.channel));
    std::fputs(formatReport(counts).c_str(), stdout);
    return 0;
}
