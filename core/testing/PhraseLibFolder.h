// A temporary library folder of template phrase files for tests.
//
// While it lives the engine's library folder (CArticUtil::SetLibPath) is a fresh folder under the
// system's temporary folder and the phrase-file cache is empty; Write puts a file there (bytes
// from SmfBytes, or a one-track format-0 file at 480 ticks per quarter made of pitch bends or
// changes of one controller). The folder, the previous library folder and the cache are put
// back when it goes.
#pragma once

#include "base/TextFile.h"
#include "testing/SmfBytes.h"
#include "work/CArticCash.h"
#include "work/CArticUtil.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

class PhraseLibFolder {
public:
    using Points = std::vector<std::pair<std::uint32_t, int>>;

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
