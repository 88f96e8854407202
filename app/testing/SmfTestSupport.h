// Test helpers of the song-model tests: events made in one line and tracks described as short
// texts, so that an expected order reads as a list.
#pragma once

#include "SmfBytes.h"
#include "song/CSmf.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace qvtest {

// A status code written as its 32-bit pattern.
constexpr std::int32_t Code(std::uint32_t c) { return static_cast<std::int32_t>(c); }

inline CTrk& AddTrack(CSmf& song)
{
    song.GetTracks().push_back(std::make_unique<CTrk>());
    return *song.GetTracks().back();
}

inline QByteArray ToQByteArray(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline std::vector<std::uint8_t> ToBytes(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return std::vector<std::uint8_t>(p, p + bytes.size());
}

// Loads a song of the given tracks (format 0 for one track, else format 1).
inline void LoadTracks(CSmf& song, std::initializer_list<TrackBytes> tracks, std::uint16_t division = 480)
{
    SmfBytes file;
    file.Header(tracks.size() > 1 ? 1 : 0, static_cast<std::uint16_t>(tracks.size()), division);
    for (const TrackBytes& t : tracks)
        file.Track(t);
    ASSERT_EQ(0, song.Load(ToQByteArray(file.Data())));
}

inline std::unique_ptr<CEvnt> MakeEvnt(std::uint8_t status, std::uint32_t time, std::uint8_t channel = 0,
                                       std::uint8_t d0 = 0, std::uint8_t d1 = 0, std::uint8_t metaType = 0)
{
    auto e = std::make_unique<CEvnt>();
    e->SetStatus(status);
    e->SetTime(time);
    e->SetChannel(channel);
    const std::uint8_t data[4] = {d0, d1, 0, 0};
    e->SetData(data);
    e->SetMetaType(metaType);
    return e;
}

inline std::unique_ptr<CEvnt> MakeMeta(std::uint32_t time, std::uint8_t type) { return MakeEvnt(0xFF, time, 0, 0, 0, type); }

// "480 90 c9 24 64" for a channel message (one data byte for C0 and D0), "0 M51" for a meta event,
// "0 F0 43104C00007E00F7" for a system-exclusive event.
inline std::string Describe(const CEvnt& e)
{
    std::uint8_t status = 0, channel = 0, type = 0, data[4];
    std::uint32_t time = 0;
    e.GetStatus(status);
    e.GetChannel(channel);
    e.GetMetaType(type);
    e.GetTime(time);
    e.GetData(data);
    char buf[64];
    std::string text;
    if (status == 0xFF) {
        std::snprintf(buf, sizeof buf, "%u M%02X", time, type);
        text = buf;
    } else if (status == 0xF0 || status == 0xF7) {
        std::snprintf(buf, sizeof buf, "%u %02X ", time, status);
        text = buf;
        std::uint32_t n = 0;
        e.GetPayloadLength(n);
        std::vector<std::uint8_t> payload(n + 1);
        e.GetPayload(payload.data(), n);
        for (std::uint32_t i = 0; i < n; ++i) {
            std::snprintf(buf, sizeof buf, "%02X", payload[i]);
            text += buf;
        }
    } else if (status == 0xC0 || status == 0xD0) {
        std::snprintf(buf, sizeof buf, "%u %02X c%u %02X", time, status, channel, data[0]);
        text = buf;
    } else {
        std::snprintf(buf, sizeof buf, "%u %02X c%u %02X %02X", time, status, channel, data[0], data[1]);
        text = buf;
    }
    return text;
}

inline std::vector<std::string> Describe(const CTrk& track)
{
    std::vector<std::string> out;
    for (const auto& e : track.GetEvents())
        out.push_back(Describe(*e));
    return out;
}

inline std::vector<std::vector<std::string>> Describe(const CSmf& song)
{
    std::vector<std::vector<std::string>> out;
    for (const auto& t : song.GetTracks())
        out.push_back(Describe(*t));
    return out;
}

} // namespace qvtest
