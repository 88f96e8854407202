#include "tools/LibPhrases.h"

#include "work/CArticFileIO.h"
#include "work/CArticWrkEvnt.h"

#include <memory>

namespace qvtools {

const std::vector<LibPhrase>& LibPhrases()
{
    static const std::vector<LibPhrase> phrases = {
        {"GlisDn.mid", 0xB0, 11, {{0, 64}, {120, 58}, {240, 48}, {360, 34}, {480, 16}}},
        {"Sdn5nt.mid", 0xE0, 0, {{0, 0}, {60, -512}, {120, -1536}, {240, -3072}, {480, -4096}}},
        {"vib3-g02.mid", 0xE0, 0, {{0, 0}, {30, 256}, {60, 0}, {90, -256}, {120, 0}}},
        {"vib3-g03.mid", 0xE0, 0, {{0, 0}, {40, 384}, {80, 0}, {120, -384}, {160, 0}}},
        {"vib4-g02.mid", 0xE0, 0, {{0, 0}, {30, 512}, {60, 0}, {90, -512}, {120, 0}}},
    };
    return phrases;
}

bool WriteLibPhrases(const std::string& folder)
{
    for (const LibPhrase& phrase : LibPhrases()) {
        std::vector<std::unique_ptr<CArticWrkEvnt>> events;
        CArticFileIO::EvntList list;
        for (const auto& [tick, value] : phrase.points) {
            auto e = std::make_unique<CArticWrkEvnt>();
            e->SetStatus(phrase.status);
            e->SetTime(tick, 0);
            if (phrase.status == 0xB0) {
                e->SetPost1(phrase.controller);
                e->SetPost2(static_cast<std::uint8_t>(value));
            } else {
                const int u = value + 8192;
                e->SetPost1(static_cast<std::uint8_t>(u & 0x7F));
                e->SetPost2(static_cast<std::uint8_t>(u >> 7));
            }
            list.AddTail(e.get());
            events.push_back(std::move(e));
        }
        CArticFileIO io;
        io.SetEvntList(&list);
        if (io.Save(folder + "/" + phrase.name) != 1) return false;
    }
    return true;
}

} // namespace qvtools
