// The frame of the search steps that test one note and write 1.0 or 0.0.
//
// CArticSrchNoteTest<Base, In, Out> is a CArticSrchShape<Base, In, Out> that adds, for the
// existence, neighbour, key, velocity, duration, rest and note-info steps, the run they share
// and the integer readings their comparisons fix. TestNote resolves event input 1 (one that does
// not resolve gives 0.0 with neither a message nor a mark on the current note), reads every
// further input as a number (a failing one is reported by name), finds value output 1 (a
// missing one is reported, nothing is written) and writes 1.0 when everything resolved and the
// step's test holds, else 0.0. Values become integers through qv::Numbers::TruncToInt32
// (saturating, NaN the lowest value); a key or velocity is the low 8 bits of that, a duration
// threshold its 32 bits taken unsigned, and 32-bit sums and differences wrap.
#pragma once

#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "search/CArticSrchShape.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

class CArticWrkEvnt;

template <class Base, int In, int Out>
class CArticSrchNoteTest : public CArticSrchShape<Base, In, Out> {
    using Shape = CArticSrchShape<Base, In, Out>;

public:
    using Shape::Shape;

    // Low 8 bits of the truncated value, as a key or velocity byte (-1 acts as 255).
    static std::uint8_t Byte(double value)
    {
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(value)));
    }
    // The truncated value as an unsigned 32-bit tick count (a negative value is very large).
    static std::uint32_t Ticks(double value)
    {
        return static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(value));
    }
    // 32-bit sum and difference, wrapping.
    static std::int32_t Add32(std::int32_t a, std::int32_t b)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    }
    static std::int32_t Sub32(std::int32_t a, std::int32_t b)
    {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    }

    // The numbers of inputs 2 .. kInTotal: value k - 2 is input k.
    using Values = std::array<double, static_cast<std::size_t>(Shape::kInTotal > 1 ? Shape::kInTotal - 1 : 0)>;

protected:
    // GetProbe of a step whose Search is TestNote(Test): event input 1 the current note itself,
    // every further input a number constant; reads tells what Test reads of the note.
    template <bool (*Test)(const CArticWrkEvnt&, const Values&)>
    bool ProbeTest(CArticRulProbe* probe, CArticRulProbe::Reads reads) const
    {
        probe->reads = reads;
        constexpr int kNums = Shape::kInTotal - 1;
        if (kNums > CArticRulProbe::kMaxIn || !this->ProbeNoteI(1)) return false;
        for (int k = 2; k <= Shape::kInTotal; ++k)
            if (!this->ProbeNumI(k, probe, k - 2, false)) return false;
        probe->inCount = kNums;
        probe->fn = [](const CArticWrkEvnt& note, const double* in) {
            Values v{};
            std::copy_n(in, v.size(), v.begin());
            return Test(note, v) ? 1.0 : 0.0;
        };
        return this->ProbeValO(probe);
    }

    // Runs the frame above with test(note, values); 0 when every argument resolved, else 1.
    template <class Test>
    int TestNote(Test&& test)
    {
        CArticWrkEvnt* evnt = nullptr;
        const bool found = this->ReadEvntI(1, &evnt, true);
        Values values{};
        const bool ok = this->ReadNumsI(2, values) && found;
        return Put(this->FindValO(1), ok, [&] { return test(*evnt, values); });
    }

    // The end of the frame: out (when it exists) receives 1.0 when ok and test() holds, else
    // 0.0; test runs only when ok and out. 0 when ok and out, else 1.
    template <class Test>
    static int Put(CArticRulDataVal* out, bool ok, Test&& test)
    {
        if (!out) return 1;
        out->Write(ok && test() ? 1.0 : 0.0);
        return ok ? 0 : 1;
    }
};
