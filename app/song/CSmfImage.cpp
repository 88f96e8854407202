// The song image: loading the song from a file's bytes, saving it, telling and changing its
// format (0, 1, or 3 for format 0 with XF chunks).
#include "song/CSmf.h"

#include "song/SmfResult.h"

#include <algorithm>


std::int32_t CSmf::Clear()
{
    if (const std::int32_t r = ResetSong(); r != 0)
        return smf::Nest(r, 1);
    return 0;
}

std::int32_t CSmf::Load(const QByteArray& image)
{
    if (const std::int32_t r = ResetSong(); r != 0)
        return smf::Nest(r, 1);
    // Parsed in place: what ParseBuffer does on a copy of the bytes.
    if (image.isEmpty())
        return smf::Nest(smf::Fail(1), 2);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(image.constData());
    if (const std::int32_t r = Parse(bytes, static_cast<std::size_t>(image.size())); r != 0)
        return smf::Nest(smf::Nest(r, 2), 2);
    return 0;
}

std::int32_t CSmf::Save(QByteArray* target) const
{
    if (target == nullptr)
        return smf::Fail(1);
    // What Serialize writes, straight into the array handed back.
    QByteArray image;
    if (const std::int32_t r = WriteImage([&image](std::size_t size) {
            image = QByteArray(static_cast<qsizetype>(size), Qt::Uninitialized);
            return reinterpret_cast<std::uint8_t*>(image.data());
        });
        r != 0)
        return smf::Nest(r, 1);
    *target = std::move(image);
    return 0;
}

std::int32_t CSmf::GetFormat(std::uint16_t* format) const
{
    if (format == nullptr)
        return 0;
    *format = m_header.format;
    if (*format == 0 && (!m_xfih.empty() || !m_xfkm.empty()))
        *format = 3;
    return 0;
}

std::int32_t CSmf::ConvertFormat(std::uint16_t from, std::uint16_t to)
{
    const auto known = [](std::uint16_t f) { return f == 0 || f == 1 || f == 3; };
    if (!known(from) || !known(to))
        return smf::Fail(1);
    if (from == to)
        return 0;

    // Each row runs its steps in order and stops at the first failing one.
    struct Step {
        std::int32_t (*run)(CSmf&);
        std::uint32_t code;
    };
    static constexpr auto split = [](CSmf& s) { return s.SplitTracks(); };
    static constexpr auto merge = [](CSmf& s) { return s.MergeTracks(); };
    static constexpr auto addXf = [](CSmf& s) { return s.AddXfChunks(); };
    static constexpr auto removeXf = [](CSmf& s) { return s.RemoveXfChunks(); };
    static constexpr auto format0 = [](CSmf& s) { return s.SetFormat(0); };
    static constexpr auto format1 = [](CSmf& s) { return s.SetFormat(1); };
    struct Row {
        std::uint16_t from, to;
        Step steps[3];
        int count;
    };
    static const Row rows[] = {
        {0, 1, {{split, 2}, {format1, 3}}, 2},
        {0, 3, {{addXf, 4}}, 1},
        {1, 0, {{merge, 5}, {format0, 6}}, 2},
        {1, 3, {{merge, 7}, {addXf, 8}, {format0, 9}}, 3},
        {3, 0, {{removeXf, 0xA}}, 1},
        {3, 1, {{split, 0xB}, {removeXf, 0xC}, {format1, 0xD}}, 3},
    };
    for (const Row& row : rows) {
        if (row.from != from || row.to != to)
            continue;
        for (int i = 0; i < row.count; ++i)
            if (const std::int32_t r = row.steps[i].run(*this); r != 0)
                return smf::Nest(r, row.steps[i].code);
        return 0;
    }
    return smf::Fail(1);
}

std::int32_t CSmf::CheckConvertible() const
{
    // The engine reads variable-length quantities of up to four bytes and rescales times to 960
    // ticks per quarter note, where they must stay below 2^28.
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 28;
    constexpr std::uint64_t kEngineDivision = 960;
    if (m_header.format != 0 && m_header.format != 1)
        return smf::Fail(1);
    if (m_header.trackCount != m_tracks.size() || (m_header.format == 0 && m_tracks.size() != 1))
        return smf::Fail(2);
    // Ticks per quarter note only: the top bit set means SMPTE frames, which the engine refuses.
    if (m_header.division == 0 || (m_header.division & 0x8000) != 0)
        return smf::Fail(3);
    for (const auto& track : m_tracks) {
        std::uint32_t previous = 0;
        for (const auto& event : track->GetEvents()) {
            if (!event)
                continue;
            std::uint32_t time = 0, length = 0;
            event->GetTime(time);
            event->GetPayloadLength(length);
            if (time >= previous && time - previous >= kLimit)
                return smf::Fail(4);
            if (length >= kLimit - 1)
                return smf::Fail(5);
            previous = std::max(previous, time);
        }
        if (previous * kEngineDivision / m_header.division >= kLimit)
            return smf::Fail(6);
    }
    return 0;
}
