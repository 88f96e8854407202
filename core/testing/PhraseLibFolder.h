// A temporary library folder of template phrase files for tests.
//
// While it lives the engine's library folder (CArticUtil::SetLibPath) is a fresh folder under the
// system's temporary folder and the phrase-file cache is empty; Write puts a file there (bytes
// from SmfBytes, or a one-track format-0 file at 480 ticks per quarter made of pitch bends or
// changes of one controller, or notes and text events). The folder, the previous library folder and the cache are put
// back when it goes.
#pragma once

#include "base/TextFile.h"
#include "testing/SmfBytes.h"
#include "work/CArticCash.h"
#include "work/CArticUtil.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace qvtest {

class PhraseLibFolder {
public:
    using Points = std::vector<std::pair<std::uint32_t, int>>;
    struct Note {
        std::uint32_t t;
        std::uint8_t key;
        std::uint32_t gate;
        std::uint8_t velocity = 100;
    };
    using Texts = std::vector<std::pair<std::uint32_t, std::string>>;

    PhraseLibFolder() : m_saved(CArticUtil::GetLibPath())
    {
        static std::atomic<int> serial{0};
        m_root = std::filesystem::temp_directory_path() /
                 ("qv_phrases_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(m_root);
        CArticUtil::SetLibPath(m_root.string().c_str());
        CArticCash::Clear();
    }
    PhraseLibFolder(const PhraseLibFolder&) = delete;
    PhraseLibFolder& operator=(const PhraseLibFolder&) = delete;
    ~PhraseLibFolder()
    {
        CArticCash::Clear();
        CArticUtil::SetLibPath(m_saved.c_str());
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::string Path(const std::string& name) const { return (m_root / name).string(); }
    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        qv::TextFile::WriteBytes(Path(name), bytes);
        return Path(name);
    }
    // Pitch bends (value -8192..8191) at their ticks.
    std::string WritePb(const std::string& name, const Points& points) const
    {
        TrackBytes track;
        for (const auto& [tick, v] : points) {
            const int u = v + 8192;
            track.At(tick, {0xE0, static_cast<std::uint8_t>(u & 0x7F), static_cast<std::uint8_t>(u >> 7)});
        }
        return Write(name, OneTrack(track, points.empty() ? 0 : points.back().first));
    }
    // Changes of controller at their ticks.
    std::string WriteCc(const std::string& name, std::uint8_t controller, const Points& points) const
    {
        TrackBytes track;
        for (const auto& [tick, v] : points) track.Control(tick, 0, controller, static_cast<std::uint8_t>(v));
        return Write(name, OneTrack(track, points.empty() ? 0 : points.back().first));
    }

    // Notes and text events; at one tick note-offs come first, then texts, then note-ons.
    std::string WriteNotes(const std::string& name, const std::vector<Note>& notes, const Texts& texts = {}) const
    {
        std::vector<std::tuple<std::uint32_t, int, Bytes>> events;
        for (const Note& n : notes) {
            events.push_back({n.t, 2, {0x90, n.key, n.velocity}});
            events.push_back({n.t + n.gate, 0, {0x80, n.key, 0}});
        }
        for (const auto& [t, text] : texts) {
            Bytes meta = {0xFF, 0x01, static_cast<std::uint8_t>(text.size())};
            meta.insert(meta.end(), text.begin(), text.end());
            events.push_back({t, 1, meta});
        }
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) {
            return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
        });
        TrackBytes track;
        std::uint32_t last = 0;
        for (const auto& [t, order, bytes] : events) {
            track.At(t, bytes);
            last = t;
        }
        return Write(name, OneTrack(track, last));
    }

private:
    static Bytes OneTrack(TrackBytes& track, std::uint32_t last)
    {
        track.End(last);
        return SmfBytes().Header(0, 1, 480).Track(track).Data();
    }

    std::string m_saved;
    std::filesystem::path m_root;
};

} // namespace qvtest
