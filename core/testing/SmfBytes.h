// Standard MIDI File bytes for tests, built in a few lines.
//
// Header-only and free of the engine, so the engine's song-host tests, the program's song-model
// tests, the desktop tests and the fuzz seeds all build their songs with it. TrackBytes collects
// the events of one "MTrk" chunk at absolute ticks (the deltas are worked out) or as raw bytes;
// SmfBytes lays out the chunks of a whole file. Nothing is checked, so that tests build broken
// files too, except that At never steps back in time: a delta cannot say so, and a wrapped
// one would put the event about 2^32 ticks later (use Raw for hand-made deltas).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvtest {

using Bytes = std::vector<std::uint8_t>;

// A variable-length quantity in its shortest form (7 bits a byte, most significant first).
inline Bytes Vlq(std::uint32_t value)
{
    Bytes out;
    std::uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 0) {
        --n;
        out.push_back(static_cast<std::uint8_t>(groups[n] | (n > 0 ? 0x80 : 0)));
    }
    return out;
}

inline void AppendBytes(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

inline void AppendU32(Bytes& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

inline void AppendU16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// The events of one track chunk.
class TrackBytes {
public:
    // One event at an absolute tick: the delta from the previous event, then the bytes as given
    // (a status byte may be left out to test running status). Throws std::invalid_argument for
    // a tick before the previous event's.
    TrackBytes& At(std::uint32_t tick, const Bytes& eventBytes)
    {
        if (tick < m_tick)
            throw std::invalid_argument("TrackBytes::At: tick " + std::to_string(tick) + " is before the previous event's " +
                                        std::to_string(m_tick));
        AppendBytes(m_bytes, Vlq(tick - m_tick));
        m_tick = tick;
        AppendBytes(m_bytes, eventBytes);
        return *this;
    }
    // Raw bytes with no delta in front (broken or hand-made tracks).
    TrackBytes& Raw(const Bytes& raw)
    {
        AppendBytes(m_bytes, raw);
        return *this;
    }

    TrackBytes& NoteOn(std::uint32_t tick, std::uint8_t ch, std::uint8_t note, std::uint8_t velocity = 100)
    {
        return At(tick, {static_cast<std::uint8_t>(0x90 | ch), note, velocity});
    }
    TrackBytes& NoteOff(std::uint32_t tick, std::uint8_t ch, std::uint8_t note, std::uint8_t velocity = 0)
    {
        return At(tick, {static_cast<std::uint8_t>(0x80 | ch), note, velocity});
    }
    TrackBytes& Control(std::uint32_t tick, std::uint8_t ch, std::uint8_t controller, std::uint8_t value)
    {
        return At(tick, {static_cast<std::uint8_t>(0xB0 | ch), controller, value});
    }
    TrackBytes& Program(std::uint32_t tick, std::uint8_t ch, std::uint8_t program)
    {
        return At(tick, {static_cast<std::uint8_t>(0xC0 | ch), program});
    }
    // A meta event with its data after the count.
    TrackBytes& Meta(std::uint32_t tick, std::uint8_t type, const Bytes& data = {})
    {
        Bytes e{0xFF, type};
        AppendBytes(e, Vlq(static_cast<std::uint32_t>(data.size())));
        AppendBytes(e, data);
        return At(tick, e);
    }
    TrackBytes& Tempo(std::uint32_t tick, std::uint32_t microsPerQuarter)
    {
        return Meta(tick, 0x51,
                    {static_cast<std::uint8_t>(microsPerQuarter >> 16), static_cast<std::uint8_t>(microsPerQuarter >> 8),
                     static_cast<std::uint8_t>(microsPerQuarter)});
    }
    // Numerator and the power of two of the denominator.
    TrackBytes& TimeSig(std::uint32_t tick, std::uint8_t numerator, std::uint8_t denominatorPower)
    {
        return Meta(tick, 0x58, {numerator, denominatorPower, 24, 8});
    }
    TrackBytes& Name(std::uint32_t tick, std::string_view name)
    {
        return Meta(tick, 0x03, Bytes(name.begin(), name.end()));
    }
    TrackBytes& End(std::uint32_t tick) { return Meta(tick, 0x2F); }
    // A system-exclusive event: the bytes after F0, normally ending with F7.
    TrackBytes& SysEx(std::uint32_t tick, const Bytes& afterF0)
    {
        Bytes e{0xF0};
        AppendBytes(e, Vlq(static_cast<std::uint32_t>(afterF0.size())));
        AppendBytes(e, afterF0);
        return At(tick, e);
    }
    // F0 43 10 4C 00 00 7E 00 F7.
    TrackBytes& XgSystemOn(std::uint32_t tick) { return SysEx(tick, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}); }
    // F0 41 10 42 12 40 00 7F 00 41 F7.
    TrackBytes& GsReset(std::uint32_t tick) { return SysEx(tick, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}); }
    // F0 7E 7F 09 01 F7.
    TrackBytes& GmSystemOn(std::uint32_t tick) { return SysEx(tick, {0x7E, 0x7F, 0x09, 0x01, 0xF7}); }

    const Bytes& Data() const { return m_bytes; }

private:
    Bytes m_bytes;
    std::uint32_t m_tick = 0;
};

// The chunks of a whole file, in the order they are added.
class SmfBytes {
public:
    // "MThd" with length 6 and the three words.
    SmfBytes& Header(std::uint16_t format, std::uint16_t trackCount, std::uint16_t division)
    {
        Bytes data;
        AppendU16(data, format);
        AppendU16(data, trackCount);
        AppendU16(data, division);
        return Chunk("MThd", data);
    }
    SmfBytes& Track(const TrackBytes& track) { return Chunk("MTrk", track.Data()); }
    // Any chunk: 4-byte identifier, 32-bit length of data, data.
    SmfBytes& Chunk(std::string_view id, const Bytes& data)
    {
        return ChunkWithLength(id, static_cast<std::uint32_t>(data.size()), data);
    }
    // A chunk whose stated length need not match its data.
    SmfBytes& ChunkWithLength(std::string_view id, std::uint32_t length, const Bytes& data)
    {
        m_bytes.insert(m_bytes.end(), id.begin(), id.end());
        AppendU32(m_bytes, length);
        AppendBytes(m_bytes, data);
        return *this;
    }
    SmfBytes& Raw(const Bytes& raw)
    {
        AppendBytes(m_bytes, raw);
        return *this;
    }

    const Bytes& Data() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// A format-1 song at 480 ticks a quarter: tempo and meter on the conductor track, then on
// channel 0 a volume and keys 60 (480 to 720) and 62 (960 to 1200).
inline Bytes ConductorAndNotesSong()
{
    TrackBytes conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2).End(0);
    TrackBytes notes;
    notes.Control(0, 0, 7, 100).NoteOn(480, 0, 60).NoteOff(720, 0, 60).NoteOn(960, 0, 62).NoteOff(1200, 0, 62).End(1200);
    return SmfBytes().Header(1, 2, 480).Track(conductor).Track(notes).Data();
}

} // namespace qvtest
