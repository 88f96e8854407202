// Outside song bytes through the program's song model: loading, the checks and preparation of
// an opened song, the drum pass, every format change, saving and the normalisation of saved bytes.
#include "song/CSmf.h"
#include "song/ChannelVoiceRecord.h"
#include "song/VoiceNoteTable.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

namespace {

// A drum kit's table that drops a spread of notes.
VoiceNoteTable DrumTemplate()
{
    VoiceNoteTable table;
    for (int note = 13; note < 128; note += 7)
        table.insert(VoiceNoteTable::DeletedNotes, note);
    return table;
}

void ChangeFormatAndSave(const QByteArray& image, std::uint16_t from, std::uint16_t to)
{
    CSmf song;
    song.Load(image);
    song.ConvertFormat(from, to);
    QByteArray saved;
    if (song.Save(&saved) != 0)
        return;
    CSmf normal;
    normal.NormalizeSong(saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CSmf song;
    song.Load(image);
    song.CheckConvertible();

    std::uint16_t division = 0, format = 0;
    std::int32_t tempo = 0;
    std::uint8_t numerator = 0, denominator = 0;
    std::uint32_t firstEvent = 0, firstNote = 0, xgTick = 0;
    bool hasXg = false;
    song.GetFormat(&format);
    song.GetSongInfo(division, tempo, numerator, denominator, firstEvent, firstNote, xgTick, hasXg);
    bool reset = false, gs = false, gm = false;
    song.FindResetMessages(firstNote, reset, gs, gm);
    const std::int32_t flags = (gs || gm ? 3 : 0) | (reset ? 4 : 0);
    if (flags != 0)
        song.RemoveEvents(flags);
    song.PrepareForConversion(division, tempo, numerator, denominator, firstEvent, firstNote, xgTick, hasXg);

    ChannelVoiceRecord records[16];
    for (std::uint8_t c = 0; c < 16; ++c) {
        records[c].bankMsb = c == 9 ? 127 : 0;
        records[c].partMode = c == 9 ? 2 : 0;
        song.GetChannelVoice(c, records[c]);
    }
    const std::uint8_t mask[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::int32_t resolution = 0;
    song.DetectBeatResolution(mask, resolution);

    // Channel 9 and one that the song picks, as if both were converted to a drum kit.
    static const VoiceNoteTable drumKit = DrumTemplate();
    for (std::uint8_t c : {std::uint8_t(9), std::uint8_t(records[0].program & 0x0F)}) {
        std::uint32_t deleted[4] = {0, 0, 0, 0};
        song.CollectDeletedNotes(c, &drumKit, deleted);
        song.RemoveDrumEdits(c, records[c].partMode);
    }

    QByteArray saved;
    if (song.Save(&saved) != 0)
        return 0;
    for (const std::uint16_t to : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(3)})
        ChangeFormatAndSave(saved, format, to);
    return 0;
}
