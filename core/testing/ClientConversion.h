// One channel's conversion as a client of the library makes it, through the library interface
// only: a test program linked with the library and a client that loads it at run time convert
// alike with it, so their bytes can be compared.
#pragma once

#include "host/CQuorvelCoreIF.h"

#include "SmfBytes.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qvtest {

struct ClientRequest {
    std::uint8_t ch = 0;
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t program = 24;
    std::vector<std::string> lines;  // the rule script's lines, without their line ends
};

// The lines of a rule-script file, cut at each line feed as the program cuts them; none when
// the file cannot be read.
inline std::vector<std::string> ReadScriptLines(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The program's calling order for the request's channel of `song`: processor, document,
// request record and rule lines, ConvertSmf, then both deleted. ConvertSmf runs on a thread of
// its own: the random state belongs to the calling thread and starts alike on every new one
// (CreateDocument seeds the creating thread's from the clock), so two runs draw alike. The
// converted bytes; empty when ConvertSmf failed.
inline Bytes ConvertAsClient(CQuorvelCoreIF& core, const Bytes& song, const ClientRequest& request)
{
    core.CreateProcessor();
    core.CreateDocument();
    core.SetResolution(480);
    Bytes out;
    if (CQVConvPrm* prm = core.GetConvParam()) {
        prm->m_resolution = 480;
        prm->m_active = 1;
        prm->m_procKind = 0;
        prm->m_procFlag = 1;
        prm->m_ch = request.ch;
        prm->m_bankMsb = request.bankMsb;
        prm->m_bankLsb = request.bankLsb;
        prm->m_program = request.program;
        prm->m_pbCtrl = 0;
        core.ClearRuleLines();
        for (const std::string& line : request.lines)
            core.AddRuleLine(line.c_str(), static_cast<int>(line.size() + 1));
        std::thread converter([&] {
            Bytes copy = song;
            std::uint8_t* data = copy.data();
            int length = static_cast<int>(copy.size());
            if (core.ConvertSmf(&data, &length) && data) out.assign(data, data + length);
        });
        converter.join();
    }
    core.DeleteProcessor();
    core.DeleteDocument();
    return out;
}

} // namespace qvtest
