#include "search/CArticSrchMstr.h"

#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "work/ArticBridgePlug.h"
#include "work/CArticWrkEvnt.h"

namespace {

int Tempo(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curTempo;
    if (!query) return 0;
    std::uint16_t bpm = 120;
    std::uint32_t time = 0;
    const int r = query(facade, t, &bpm, &time);
    v[0] = bpm;
    v[1] = time;
    return r;
}

int Meter(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curBeat;
    if (!query) return 0;
    std::uint8_t numerator = 0, denominator = 0;
    const int r = query(facade, t, &numerator, &denominator);
    v[0] = numerator;
    v[1] = denominator;
    return r;
}

int Key(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curKey;
    if (!query) return 0;
    std::uint8_t sf = 0, mi = 0;
    const int r = query(facade, t, &sf, &mi);
    v[0] = sf;
    v[1] = mi;
    return r;
}

int Chord(CKPXManager* facade, std::uint32_t t, double* v)
{
    auto query = work::GetBridgePlug().curChord;
    if (!query) return 0;
    std::uint8_t c[4] = {};
    const int r = query(facade, t, &c[0], &c[1], &c[2], &c[3]);
    for (int i = 0; i < 4; ++i) v[i] = c[i];
    return r;
}

} // namespace

CKPXManager* CArticSrchMstr::Facade() const
{
    CArticRulSet* set = GetRulSet();
    return set ? set->GetCEditor() : nullptr;
}

int CArticSrchMstr::SearchAtTime(CArticRulElm* const* outs, int n, double* values, TimeQuery query)
{
    bool ok = true;
    double time = 0.0;
    if (GetData(RulElmI(1), &time) != 0) {
        SetErrInfo(RulElmI(1));
        ok = false;
    } else if (time < 0.0) {
        ok = false;
    }
    CArticRulDataVal* vars[4] = {};
    for (int i = 0; i < n; ++i) {
        if (GetRulDataVal(outs[i], &vars[i]) != 0 || !vars[i]) {
            vars[i] = nullptr;
            SetErrInfo(outs[i]);
            ok = false;
        }
    }
    int r = ok ? 0 : 1;
    if (ok && GetRulSet()) {
        const auto t = static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(time));
        if (CKPXManager* facade = Facade()) r = query(facade, t, values);
    }
    for (int i = 0; i < n; ++i) {
        if (vars[i]) vars[i]->SetData(values[i]);
    }
    return r;
}

int CArticSrchMstr::SearchSince(SinceQuery query)
{
    CArticWrkEvnt* evnt = nullptr;
    const bool found = GetWrkEvnt(RulElmI(1), &evnt) == 0 && evnt;
    if (!found) SetErrInfo(RulElmI(1));
    CArticRulDataVal* out = nullptr;
    if (GetRulDataVal(RulElmO(1), &out) != 0 || !out) {
        SetErrInfo(RulElmO(1));
        return 1;
    }
    out->SetData(0.0);
    if (!found) return 1;
    CKPXManager* facade = Facade();
    if (!facade || !query) return 0;
    std::int64_t since = 0;
    const int r = query(facade, evnt->GetTime(), &since);
    if (r == 0) out->SetData(static_cast<double>(since));
    return r;
}

int CArticSrchMstrTempo::Search()
{
    CArticRulElm* outs[] = {RulElmO(1)};
    double v[2] = {120.0, 0.0};
    return SearchAtTime(outs, 1, v, &Tempo);
}

int CArticSrchMstrTempo2::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    double v[2] = {120.0, 0.0};
    return SearchAtTime(outs, 2, v, &Tempo);
}

int CArticSrchMstrMeter::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    double v[2] = {};
    return SearchAtTime(outs, 2, v, &Meter);
}

int CArticSrchMstrKey::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2)};
    double v[2] = {};
    return SearchAtTime(outs, 2, v, &Key);
}

int CArticSrchMstrChord::Search()
{
    CArticRulElm* outs[] = {RulElmO(1), RulElmO(2), RulElmO(3), RulElmO(4)};
    double v[4] = {};
    return SearchAtTime(outs, 4, v, &Chord);
}

int CArticSrchMstrGetTimeFromMeter::Search()
{
    return SearchSince(work::GetBridgePlug().timeFromMeter);
}

int CArticSrchMstrGetTimeFromKey::Search()
{
    return SearchSince(work::GetBridgePlug().timeFromKey);
}
