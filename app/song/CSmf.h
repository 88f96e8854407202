// The program's Standard MIDI File in memory: header, tracks of events at absolute ticks in the
// song's own division, and the raw data of the "XFIH" and "XFKM" chunks.
//
// The main window keeps the open song in one CSmf: it loads it from the file's bytes, checks it
// (tempo, meter, first ticks, GS/GM/XG resets, each channel's voice, the note grid), prepares it
// for conversion (XG System On at tick 0, a lead-in before the first set-up event), strips drum
// edits from channels converted to a drum kit and serialises it for the conversion thread. The
// save road changes the format of the converted bytes and normalises their lead-in on a local
// CSmf.
//
// Every operation returns 0 or a failure code nested as SmfResult.h describes. Ticks are
// unsigned 32-bit and compare unsigned. The song owns its tracks; lists handed out by
// CollectEvents and CollectEventRefs point into them.
#pragma once

#include "song/CChunkBase.h"
#include "song/CEvnt.h"
#include "song/CHead.h"
#include "song/CTrk.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct ChannelVoiceRecord;
class VoiceNoteTable;

class CSmf : public CChunkBase {
public:
    using TrackList = std::vector<std::unique_ptr<CTrk>>;
    using ByteArray = std::vector<std::uint8_t>;

    // One event of the song with its track, for walks that delete as they go.
    struct EventRef {
        CTrk* track = nullptr;
        CEvnt* event = nullptr;
    };

    CSmf() = default;
    CSmf(const CSmf&) = delete;
    CSmf& operator=(const CSmf&) = delete;
    ~CSmf() override = default;

    // Called at the end of ResetSong; a negative result fails the reset.
    virtual std::int32_t OnReset() { return 0; }

    // --- Model
    CHead& GetHeader() { return m_header; }
    const CHead& GetHeader() const { return m_header; }
    TrackList& GetTracks() { return m_tracks; }
    const TrackList& GetTracks() const { return m_tracks; }
    ByteArray& GetXfihData() { return m_xfih; }
    ByteArray& GetXfkmData() { return m_xfkm; }

    // Deletes tracks and XF data; format 0, no tracks, division 480.
    std::int32_t ResetSong();
    // Stores the format and sets the header's track count to the number of tracks.
    std::int32_t SetFormat(std::uint16_t format);
    std::int32_t DeleteTracks();
    std::int32_t RemoveXfChunks();
    // Both XF chunks become 00 FF 2F 00 (an empty track body).
    std::int32_t AddXfChunks();
    // All tracks become one time-ordered track with one end-of-track (format 1 to 0).
    std::int32_t MergeTracks();
    // One track per channel that has events, in channel order; meta and system-exclusive events
    // go with channel 0 (format 0 to 1).
    std::int32_t SplitTracks();

    // --- Chunk reader and writer
    // Fills header, tracks and XF data from the bytes of a file (the caller resets first).
    std::int32_t Parse(const std::uint8_t* data, std::size_t length);
    std::int32_t ParseBuffer(const ByteArray& bytes);
    // Writes the whole song: header, tracks, then the XF chunks that hold data.
    std::int32_t Serialize(ByteArray& out) const;
    // The same bytes into room that room(size) gives for exactly their size (Serialize and Save
    // allocate their image once); room is not called when the song cannot be written.
    std::int32_t WriteImage(const std::function<std::uint8_t*(std::size_t)>& room) const;

    // --- Image and format (format codes 0, 1 and 3 = format 0 with XF chunks)
    std::int32_t Clear();
    std::int32_t Load(const QByteArray& image);
    // Replaces target's content by the serialised song; on failure target is unchanged.
    std::int32_t Save(QByteArray* target) const;
    std::int32_t GetFormat(std::uint16_t* format) const;
    std::int32_t ConvertFormat(std::uint16_t from, std::uint16_t to);
    // 0 when the engine's song reader can take the song as Save writes it; otherwise the first
    // reason it cannot: 0x80000001 a format other than 0 or 1; 0x80000002 a header track count
    // other than the tracks held, or a format-0 song with more than one; 0x80000003 division 0
    // or an SMPTE division (top bit set); 0x80000004 a gap between events of 2^28 ticks or more
    // (a delta longer than four bytes); 0x80000005 an event of 2^28 - 1 bytes or more;
    // 0x80000006 an event at or past 2^28 ticks at 960 per quarter note.
    std::int32_t CheckConvertible() const;

    // --- Analysis
    // Appends the events with from <= tick <= to, then sorts the list stably by tick (equal
    // ticks in track order, then event order).
    std::int32_t CollectEvents(std::vector<CEvnt*>& list, std::uint32_t from, std::uint32_t to);
    std::int32_t GetSongInfo(std::uint16_t& division, std::int32_t& tempo, std::uint8_t& numerator,
                             std::uint8_t& denominator, std::uint32_t& firstEventTick,
                             std::uint32_t& firstNoteTick, std::uint32_t& xgSystemOnTick,
                             bool& hasXgSystemOn) const;
    // The note grid (at 960 per quarter note) that most counted note-ons lie on.
    std::int32_t DetectBeatResolution(const std::uint8_t (&channelMask)[16], std::int32_t& resolution) const;
    // 1 when a program event was met for the channel, 0 when not.
    std::int32_t GetChannelVoice(std::uint8_t channel, ChannelVoiceRecord& record);
    std::int32_t FindResetMessages(std::uint32_t tickLimit, bool& resetInForce, bool& gsFound, bool& gmFound);
    // Flags: 1 GM system messages, 2 GS reset and mode messages, 4 bank selects.
    std::int32_t RemoveEvents(std::int32_t flags);

    // --- Preparation
    std::int32_t PrepareForConversion(std::uint16_t division, std::int32_t tempo, std::uint8_t numerator,
                                      std::uint8_t denominator, std::uint32_t firstEventTick,
                                      std::uint32_t firstNoteTick, std::uint32_t xgSystemOnTick,
                                      bool hasXgSystemOn);
    // Loads the image, makes the lead-in and writes the image back.
    std::int32_t NormalizeSong(QByteArray& image);
    std::int32_t InsertXgSystemOn();
    std::int32_t MoveXgSystemOn(std::uint32_t xgSystemOnTick);
    std::int32_t MakeLeadIn(std::uint16_t division, std::int32_t tempo, std::uint8_t numerator,
                            std::uint8_t denominator, std::uint32_t firstEventTick, std::uint32_t firstNoteTick,
                            std::uint32_t xgSystemOnTick);
    std::int32_t ShiftSetupEvents(const std::vector<CEvnt*>& list, std::uint32_t shift, std::uint32_t firstEventTick,
                                  std::uint32_t firstNoteTick, std::uint32_t xgSystemOnTick, bool apply,
                                  bool& fits);
    std::int32_t InsertLeadInMeasures(std::uint16_t division, std::int32_t tempo, std::uint8_t numerator,
                                      std::uint8_t denominator, std::uint32_t leadIn);

    // --- Drum channel pass
    // ORs into out the notes played on the channel that the table's deleted-note set holds.
    std::int32_t CollectDeletedNotes(std::uint8_t channel, const VoiceNoteTable* table, std::uint32_t (&out)[4]);
    // Removes the channel's drum-instrument NRPN edits and the XG drum set-up messages of its
    // part mode.
    std::int32_t RemoveDrumEdits(std::uint8_t channel, std::uint8_t partMode);
    std::int32_t CollectEventRefs(std::vector<EventRef>& list, std::uint32_t from, std::uint32_t to);
    static bool IsDrumInstrumentNrpn(std::uint8_t msb, std::uint8_t lsb);

private:
    // Calls add(track, event) for every event with from <= tick <= to, track by track; a track is
    // left at its first event beyond to.
    template <class Add>
    void ForEventsInRange(std::uint32_t from, std::uint32_t to, Add add)
    {
        for (const auto& track : m_tracks) {
            for (const auto& event : track->GetEvents()) {
                if (!event)
                    continue;
                std::uint32_t t = 0;
                event->GetTime(t);
                if (t > to)
                    break;
                if (t >= from)
                    add(track.get(), event.get());
            }
        }
    }

    CHead m_header;
    TrackList m_tracks;
    ByteArray m_xfih;
    ByteArray m_xfkm;
};
