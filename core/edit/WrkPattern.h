// Small shared steps of the note patterns made from template phrases (tremolo, glissando,
// trill, mordent, arpeggio): the rounding and clamping rules and the creation of one note.
// Used only by the CArticWrkUtil pattern sources.
#pragma once

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qv::pattern {

inline bool IsNote(const CArticWrkEvnt* e) { return e && e->GetStatus() == 0x90; }

// The "EOD" text marker that ends a template's figure.
inline bool IsEod(const CArticWrkEvnt* e)
{
    if (!e || e->GetStatus() != 0xFF || e->GetMetaType() != 0x01) return false;
    std::uint8_t* data = nullptr;
    const std::uint32_t len = e->GetMeta(nullptr, &data);
    return len == 3 && data && std::memcmp(data, "EOD", 3) == 0;
}

// trunc(x + 0.5), saturated into the 64-bit range (NaN gives 0).
inline std::int64_t R(double x)
{
    const double v = std::trunc(x + 0.5);
    if (v != v) return 0;
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

inline std::int64_t Floor0(std::int64_t t) { return t < 0 ? 0 : t; }
inline std::uint8_t Clamp7(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 127)); }

// A created (when mark is set) note of blk from rec with key, velocity, time and gate
// replaced; *out (when given) receives it.
inline int CreateNote(CArticWrk* wrk, CArticWrkBlk* blk, _WRK_EVNT rec, std::uint8_t key, std::uint8_t velocity,
                      std::int64_t t, std::int64_t gate, int mark = 1, CArticWrkEvnt** out = nullptr)
{
    CArticWrkEvnt* e = nullptr;
    if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, blk, &e)) return r;
    rec.Post1 = key;
    rec.Post2 = velocity;
    rec.Time = t;
    rec.Gate = gate;
    rec.MetaType = 0;
    rec.Length = 0;
    rec.Data = nullptr;
    e->Set(rec);
    e->SetTime(t, 1);
    if (!blk->Sort(e, 1)) {
        delete e;
        return 1;
    }
    if (mark) e->SetCreate(1);
    if (out) *out = e;
    return 0;
}

// A loose copy (in no block) of e's record at time t, without data bytes.
inline CArticWrkEvnt* CloneAt(const CArticWrkEvnt* e, std::int64_t t)
{
    _WRK_EVNT rec;
    e->Get(rec);
    rec.MetaType = 0;
    rec.Length = 0;
    rec.Data = nullptr;
    auto* c = new CArticWrkEvnt();
    c->Set(rec);
    c->SetTime(t, 0);
    return c;
}

} // namespace qv::pattern
