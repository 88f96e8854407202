#include "search/CArticSrchFngr.h"

#include "base/Numbers.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticWrkEvnt.h"

#include <cstdint>

namespace {

// A field of a work event as a number; false when the event lacks it.
using ReadFn = bool (*)(const CArticWrkEvnt& evnt, double* out);

bool ReadGen(const CArticWrkEvnt& evnt, double* out)
{
    const CArticFngrInfo* fngr = evnt.GetFngrInfo();
    if (fngr) *out = fngr->GetGen();
    return fngr != nullptr;
}

bool ReadPos(const CArticWrkEvnt& evnt, double* out)
{
    const CArticFngrInfo* fngr = evnt.GetFngrInfo();
    if (fngr) *out = fngr->GetPos();
    return fngr != nullptr;
}

bool ReadGraced(const CArticWrkEvnt& evnt, double* out)
{
    *out = evnt.GetGraced();
    return true;
}

bool ReadPbWhiten(const CArticWrkEvnt& evnt, double* out)
{
    *out = evnt.GetPbWhiten();
    return true;
}

// The end of every reader: out (when it exists) gets the field of evnt, or 0.0 without event
// or field. 0 when the field was written.
int WriteField(CArticRulDataVal* out, const CArticWrkEvnt* evnt, ReadFn read)
{
    double value = 0.0;
    const bool found = evnt && read(*evnt, &value);
    if (out) out->Write(found ? value : 0.0);
    return found && out ? 0 : 1;
}

// A fingering field set from the low 8 bits of a value.
using WriteFn = void (*)(CArticFngrInfo& fngr, std::uint8_t value);

void WriteGen(CArticFngrInfo& fngr, std::uint8_t value) { fngr.SetGen(value); }
void WritePos(CArticFngrInfo& fngr, std::uint8_t value) { fngr.SetPos(value); }

// The end of every writer: evnt's fingering record gets the low 8 bits of the truncated value
// when act holds. 1 without event or record.
int PutField(CArticWrkEvnt* evnt, bool act, double value, WriteFn write)
{
    CArticFngrInfo* fngr = evnt ? evnt->GetFngrInfo() : nullptr;
    if (!fngr) return 1;
    if (act) write(*fngr, static_cast<std::uint8_t>(static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(value))));
    return 0;
}

} // namespace

int CArticSrchGetGen::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    ReadEvntI(1, &evnt, true);
    return WriteField(FindValO(1), evnt, &ReadGen);
}

int CArticSrchGetPos::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    ReadEvntI(1, &evnt, true);
    return WriteField(FindValO(1), evnt, &ReadPos);
}

[[gnu::hot]] int CArticSrchGetGracedFlg::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    ReadEvntI(1, &evnt, true);
    return WriteField(FindValO(1), evnt, &ReadGraced);
}

bool CArticSrchGetGracedFlg::GetProbe(CArticRulProbe* probe) const
{
    if (!ProbeNoteI(1)) return false;
    probe->inCount = 0;
    probe->fn = [](const CArticWrkEvnt& note, const double* /*in*/) {
        double value = 0.0;
        ReadGraced(note, &value);
        return value;
    };
    return ProbeValO(probe);
}

int CArticSrchGetPbWhitenFlg::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    ReadEvntI(1, &evnt, true);
    return WriteField(FindValO(1), evnt, &ReadPbWhiten);
}

int CArticSrchPutGen::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double value = 0.0;
    ReadEvntI(1, &evnt, true);
    if (!ReadNumI(2, &value)) return 1;
    return PutField(evnt, true, value, &WriteGen);
}

int CArticSrchPutPos::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double value = 0.0;
    ReadEvntI(1, &evnt, true);
    if (!ReadNumI(2, &value)) return 1;
    return PutField(evnt, true, value, &WritePos);
}

int CArticSrchPutGenType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double value = 0.0;
    const bool okCond = ReadNumI(1, &cond);
    ReadEvntI(2, &evnt, true);
    const bool okValue = ReadNumI(3, &value);
    if (!okCond || !okValue) return 1;
    return PutField(evnt, cond != 0.0, value, &WriteGen);
}

int CArticSrchPutPosType::Search()
{
    double cond = 0.0;
    CArticWrkEvnt* evnt = nullptr;
    double value = 0.0;
    const bool okCond = ReadNumI(1, &cond);
    ReadEvntI(2, &evnt, true);
    const bool okValue = ReadNumI(3, &value);
    if (!okCond || !okValue) return 1;
    return PutField(evnt, cond != 0.0, value, &WritePos);
}
