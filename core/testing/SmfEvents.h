// The events of Standard MIDI File bytes, for tests that check a converted song.
//
// Header-only and free of the engine (like SmfBytes.h), so tests of the shared library and of
// the program read their results with it. ReadSmf takes well-formed files only: it stops at
// the first chunk or event it does not understand and says so in `ok`.
#pragma once

#include "SmfBytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvtest {

struct SmfEvent {
    int track = 0;
    std::uint32_t tick = 0;  // absolute
    std::uint8_t status = 0; // 0xFF meta, 0xF0/0xF7 system exclusive, else the channel status
    std::uint8_t metaType = 0;
    Bytes data;              // the bytes after the status (and the meta type / count)

    std::uint8_t Kind() const { return status < 0xF0 ? static_cast<std::uint8_t>(status & 0xF0) : status; }
    int Channel() const { return status < 0xF0 ? status & 0x0F : -1; }
    bool IsNoteOn() const { return Kind() == 0x90 && data.size() == 2 && data[1] != 0; }
    bool IsControl(std::uint8_t controller) const { return Kind() == 0xB0 && data.size() == 2 && data[0] == controller; }
    bool IsProgram() const { return Kind() == 0xC0 && data.size() == 1; }
};

struct SmfFile {
    bool ok = false;
    std::uint16_t format = 0;
    std::uint16_t trackCount = 0;
    std::uint16_t division = 0;
    std::vector<SmfEvent> events;  // per track in file order
};

inline SmfFile ReadSmf(const std::uint8_t* bytes, std::size_t size)
{
    SmfFile file;
    std::size_t pos = 0;
    auto has = [&](std::size_t n) { return n <= size - pos; };
    auto be = [&](int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | bytes[pos++];
        return v;
    };
    auto vlq = [&](std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (!has(1)) return false;
            const std::uint8_t b = bytes[pos++];
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    };
    auto id = [&](const char* name) {
        return has(8) && bytes[pos] == name[0] && bytes[pos + 1] == name[1] && bytes[pos + 2] == name[2] &&
               bytes[pos + 3] == name[3];
    };
    if (!id("MThd")) return file;
    pos += 4;
    if (be(4) != 6 || !has(6)) return file;
    file.format = static_cast<std::uint16_t>(be(2));
    file.trackCount = static_cast<std::uint16_t>(be(2));
    file.division = static_cast<std::uint16_t>(be(2));
    for (int track = 0; track < file.trackCount; ++track) {
        if (!id("MTrk")) return file;
        pos += 4;
        const std::uint32_t length = be(4);
        if (!has(length)) return file;
        const std::size_t end = pos + length;
        std::uint32_t tick = 0;
        std::uint8_t running = 0;
        while (pos < end) {
            std::uint32_t delta = 0;
            if (!vlq(delta) || !has(1)) return file;
            tick += delta;
            SmfEvent ev;
            ev.track = track;
            ev.tick = tick;
            if (bytes[pos] & 0x80) ev.status = bytes[pos++];
            else if (running) ev.status = running;
            else return file;
            std::uint32_t count = 0;
            if (ev.status == 0xFF) {
                if (!has(1)) return file;
                ev.metaType = bytes[pos++];
                if (!vlq(count)) return file;
            } else if (ev.status == 0xF0 || ev.status == 0xF7) {
                if (!vlq(count)) return file;
            } else {
                running = ev.status;
                count = (ev.Kind() == 0xC0 || ev.Kind() == 0xD0) ? 1 : 2;
            }
            if (!has(count) || pos + count > end) return file;
            ev.data.assign(bytes + pos, bytes + pos + count);
            pos += count;
            file.events.push_back(ev);
        }
    }
    file.ok = true;
    return file;
}

inline SmfFile ReadSmf(const Bytes& bytes) { return ReadSmf(bytes.data(), bytes.size()); }

} // namespace qvtest
