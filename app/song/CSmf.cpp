// The song model's whole-song operations: reset, format bookkeeping, XF data, merging and
// splitting tracks.
#include "song/CSmf.h"

#include "song/SmfResult.h"

#include <algorithm>
#include <array>

std::int32_t CSmf::ResetSong()
{
    m_tracks.clear();
    m_xfih.clear();
    m_xfkm.clear();
    m_header.format = 0;
    m_header.trackCount = 0;
    m_header.division = 480;
    // The song is already empty when the hook runs, so a failed reset still leaves it empty.
    // Positive results count as success.
    if (const std::int32_t r = OnReset(); r < 0)
        return smf::Nest(r, 5);
    return 0;
}

std::int32_t CSmf::SetFormat(std::uint16_t format)
{
    m_header.format = format;
    // MergeTracks, SplitTracks and DeleteTracks leave the header alone, so calling this after them
    // brings the stored count back in line with the tracks.
    m_header.trackCount = static_cast<std::uint16_t>(m_tracks.size());
    return 0;
}

std::int32_t CSmf::DeleteTracks()
{
    m_tracks.clear();
    return 0;
}

std::int32_t CSmf::RemoveXfChunks()
{
    m_xfih.clear();
    m_xfkm.clear();
    return 0;
}

std::int32_t CSmf::AddXfChunks()
{
    // Delta time 0, then the End of Track meta event FF 2F with length 0.
    m_xfih = {0x00, 0xFF, 0x2F, 0x00};
    m_xfkm = m_xfih;
    return 0;
}

std::int32_t CSmf::MergeTracks()
{
    if (m_tracks.empty())
        return smf::Fail(1);
    // Copies in track order, then a stable sort by time: the order that inserting track after
    // track behind equal times gives, without its quadratic walk.
    auto merged = std::make_unique<CTrk>();
    CTrk::EventList& events = merged->GetEvents();
    std::size_t total = 0;
    for (const auto& track : m_tracks)
        total += track->GetEvents().size();
    events.reserve(total);
    for (const auto& track : m_tracks)
        for (const auto& event : track->GetEvents())
            if (event)
                events.push_back(std::make_unique<CEvnt>(*event));
    merged->SortByTime();

    // The merged track holds copies, so the old tracks can go now. If the next step fails, the
    // song is left without tracks.
    m_tracks.clear();
    if (const std::int32_t r = merged->FixEndOfTrack(); r != 0)
        return smf::Nest(r, 4);
    m_tracks.push_back(std::move(merged));
    return 0;
}

std::int32_t CSmf::SplitTracks()
{
    std::array<std::unique_ptr<CTrk>, 16> byChannel;
    for (auto& track : byChannel)
        track = std::make_unique<CTrk>();
    for (const auto& track : m_tracks) {
        for (const auto& event : track->GetEvents()) {
            if (!event)
                continue;
            // Starts at 0 so that an event for which GetChannel sets nothing is filed under
            // channel 0.
            std::uint8_t channel = 0;
            event->GetChannel(channel);
            if (channel < 16)
                byChannel[channel]->Insert(std::make_unique<CEvnt>(*event));
        }
    }
    m_tracks.clear();
    for (auto& track : byChannel) {
        // Track index and channel can therefore differ: with events on channels 0 and 9 alone,
        // channel 9 becomes track 1.
        if (track->GetEvents().empty())
            continue;
        track->FixEndOfTrack();
        m_tracks.push_back(std::move(track));
    }
    return 0;
}
