/*
 * Finds the event a rule variable stands for and reads times, fingering, probabilities, neighbours
 * and event numbers from it. A variable is either bound to an event directly or follows another
 * variable, in which case Resolve asks that one for its event and takes the navigation step in
 * m_dataType from there. Readers get 0, null or kNoEvntNo when nothing is found. With errFlag set,
 * a failed lookup is also marked on the current note of the owning rule set, under that set's
 * number.
 */
#include "rules/CArticRulDataEvnt.h"

#include "base/Numbers.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulPreTest.h"
#include "rules/CArticRulSet.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"

CArticRulDataEvnt::CArticRulDataEvnt(CArticRulSet* owner, std::uint32_t dataNo, CArticWrkEvnt* evnt)
    : CArticRulData(owner, dataNo)
{
    SetEvnt(evnt, 1);
}

CArticRulDataEvnt::CArticRulDataEvnt(CArticRulSet* owner, std::uint32_t dataNo,
                                     CArticRulDataEvnt* dataEvnt, std::uint8_t dataType)
    : CArticRulData(owner, dataNo), m_dataType(dataType), m_dataEvnt(dataEvnt)
{
}

CArticRulDataEvnt& CArticRulDataEvnt::operator=(const CArticRulDataEvnt& src)
{
    if (this == &src) return *this;
    CArticRulData::operator=(src);
    SetEvnt(src.m_evnt, 1);
    // The pointer is taken over as it is, so the copy follows the very variable the source
    // follows, even when the two belong to different sets. A copy that should follow a variable of
    // its own set needs SetDataEvnt afterwards.
    m_dataEvnt = src.m_dataEvnt;
    m_dataType = src.m_dataType;
    return *this;
}

// ---- designated event ----

CArticWrkEvnt* CArticRulDataEvnt::Resolve(int errFlag)
{
    // A bound event wins over a followed variable. Nothing found below is stored in m_evnt, so
    // Resolve works out a following variable afresh and sees a change in the variable it follows.
    if (m_evnt) return m_evnt;
    if (!m_dataEvnt || m_resolving) return nullptr;  // a chain back to itself designates nothing
    // With A following B and B following A, resolving A asks B, which asks A again; the raised
    // flag makes that inner request return null, and both end without an event instead of
    // recursing forever.
    m_resolving = true;
    CArticWrkEvnt* from = m_dataEvnt->GetEvnt(errFlag);
    CArticWrkEvnt* result = nullptr;
    if (from) {
        switch (m_dataType) {
        case rul::kNavSelf: result = from; break;
        case rul::kNavNext: result = CArticWrkUtil::GetNextNoteEvnt(from); break;
        case rul::kNavPre: result = CArticWrkUtil::GetPrevNoteEvnt(from); break;
        case rul::kNavWrkNext: result = CArticWrkUtil::GetWrkNextNoteEvnt(from); break;
        case rul::kNavWrkPre: result = CArticWrkUtil::GetWrkPrevNoteEvnt(from); break;
        case rul::kNavAllNext: result = CArticWrkUtil::GetAllNextNoteEvnt(from); break;
        case rul::kNavAllPre: result = CArticWrkUtil::GetAllPrevNoteEvnt(from); break;
        default: break;
        }
    }
    // The switch above only breaks, so this line is reached with or without a result. A return
    // added before it would leave the flag raised and the variable without an event until one is
    // bound.
    m_resolving = false;
    return result;
}

CArticWrkEvnt* CArticRulDataEvnt::GetUnboundEvnt(int errFlag)
{
    CArticWrkEvnt* evnt = Resolve(errFlag);
    if (!evnt && errFlag) SetErrInfo(1);
    return evnt;
}

int CArticRulDataEvnt::GetEvnt(CArticWrkEvnt** out)
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    if (out) *out = evnt;
    return evnt ? 1 : 0;
}

// Steps from the designated event, not from the followed one. If a variable follows another by
// kNavNext and that one holds the first of three successive notes, this variable designates the
// second, and asking it for kNavNext gives the third.
CArticWrkEvnt* CArticRulDataEvnt::GetNeighbourEvnt(int code, int errFlag)
{
    if (code == rul::kNavSelf) return GetEvnt(errFlag);
    // The test relies on the navigation codes lying without gaps between kNavNext and kNavAllPre.
    // A code outside them gives null and marks no error, unlike a neighbour that does not exist.
    if (code < rul::kNavNext || code > rul::kNavAllPre) return nullptr;
    // Neighbours are taken from the event this variable designates (for a following variable,
    // the event its own navigation reached).
    CArticWrkEvnt* from = GetEvnt(errFlag);
    CArticWrkEvnt* result = nullptr;
    if (from) {
        switch (code) {
        case rul::kNavNext: result = CArticWrkUtil::GetNextNoteEvnt(from); break;
        case rul::kNavPre: result = CArticWrkUtil::GetPrevNoteEvnt(from); break;
        case rul::kNavWrkNext: result = CArticWrkUtil::GetWrkNextNoteEvnt(from); break;
        case rul::kNavWrkPre: result = CArticWrkUtil::GetWrkPrevNoteEvnt(from); break;
        case rul::kNavAllNext: result = CArticWrkUtil::GetAllNextNoteEvnt(from); break;
        case rul::kNavAllPre: result = CArticWrkUtil::GetAllPrevNoteEvnt(from); break;
        default: break;
        }
    }
    if (!result && errFlag) SetErrInfo(1);
    return result;
}

// Defines both forms of a neighbour getter. The pointer form asks with errFlag 1, so a missing
// neighbour is reported, and it writes null to out before returning 0.
#define QV_NAV_PAIR(Name, Code)                                       \
    int CArticRulDataEvnt::Name(CArticWrkEvnt** out)                  \
    {                                                                 \
        CArticWrkEvnt* evnt = Name(1);                                \
        if (out) *out = evnt;                                         \
        return evnt ? 1 : 0;                                          \
    }                                                                 \
    CArticWrkEvnt* CArticRulDataEvnt::Name(int errFlag) { return GetNavEvnt(Code, errFlag); }

QV_NAV_PAIR(GetNext, rul::kNavNext)
QV_NAV_PAIR(GetPrev, rul::kNavPre)
QV_NAV_PAIR(GetWrkNext, rul::kNavWrkNext)
QV_NAV_PAIR(GetWrkPrev, rul::kNavWrkPre)
QV_NAV_PAIR(GetAllNext, rul::kNavAllNext)
QV_NAV_PAIR(GetAllPrev, rul::kNavAllPre)
#undef QV_NAV_PAIR

// ---- members ----

std::int64_t CArticRulDataEvnt::GetTime()
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    return evnt ? evnt->GetTime() : 0;
}

std::int64_t CArticRulDataEvnt::GetGateTime()
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    return evnt ? evnt->GetGateTime() : 0;
}

std::uint8_t CArticRulDataEvnt::GetNote()
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    return evnt ? evnt->GetPost1() : 0;
}

std::uint8_t CArticRulDataEvnt::GetVelo()
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    return evnt ? evnt->GetPost2() : 0;
}

namespace {

// The fingering record of evnt, the designated event; without one (and with an event) the
// variable reports its name.
const CArticFngrInfo* FingeringOf(CArticRulDataEvnt& var, const CArticWrkEvnt* evnt)
{
    // A missing event is not reported here, since the lookup with errFlag 1 has done so; only an
    // event without a fingering record makes the variable report its name.
    if (!evnt) return nullptr;
    const CArticFngrInfo* info = evnt->GetFngrInfo();
    if (!info) var.SetErrStrInfo();
    return info;
}

const CArticFngrInfo* FingeringOf(CArticRulDataEvnt& var) { return FingeringOf(var, var.GetEvnt(1)); }

} // namespace

std::uint8_t CArticRulDataEvnt::GetGen()
{
    const CArticFngrInfo* info = FingeringOf(*this);
    return info ? info->GetGen() : 0;
}

std::uint8_t CArticRulDataEvnt::GetFng()
{
    const CArticFngrInfo* info = FingeringOf(*this);
    return info ? info->GetFng() : 0;
}

std::int32_t CArticRulDataEvnt::GetPos()
{
    const CArticFngrInfo* info = FingeringOf(*this);
    return info ? info->GetPos() : 0;
}

std::int8_t CArticRulDataEvnt::GetCho()
{
    const CArticFngrInfo* info = FingeringOf(*this);
    return info ? info->GetCho() : 0;
}

double CArticRulDataEvnt::GetProb(std::int32_t setNo)
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    // Negative set numbers are turned away before the cast, which would make 4294967295 out of -1.
    if (!evnt || setNo < 0) return 0.0;
    return evnt->GetProb(static_cast<std::uint32_t>(setNo));
}

std::int32_t CArticRulDataEvnt::GetOut(std::int32_t setNo)
{
    CArticWrkEvnt* evnt = GetEvnt(1);
    if (!evnt || setNo < 0) return 0;
    return evnt->GetOut(static_cast<std::uint32_t>(setNo));
}

bool CArticRulDataEvnt::IsMemberCode(int code)
{
    switch (code) {
    case rul::kMemTime:
    case rul::kMemDur:
    case rul::kMemKey:
    case rul::kMemVelo:
    case rul::kMemGen:
    case rul::kMemFng:
    case rul::kMemPos:
    case rul::kMemCho:
    case rul::kMemProb:
    case rul::kMemCre: return true;
    default: return false;
    }
}

int CArticRulDataEvnt::GetMember(int code, double data, double* out)
{
    // Unknown codes are turned away before the event is looked up, so they leave no error mark on
    // the current note.
    if (!IsMemberCode(code)) return 1;
    return GetMemberOf(GetEvnt(1), code, data, out);
}

int CArticRulDataEvnt::GetMemberOf(CArticWrkEvnt* evnt, int code, double data, double* out)
{
    // The result runs opposite to the getters above: 0 means the code was handled, 1 that it is no
    // member code, with out untouched. A missing event or fingering record still returns 0, with
    // 0.0 in out.
    if (!IsMemberCode(code)) return 1;
    double value = 0.0;
    if (code == rul::kMemGen || code == rul::kMemFng || code == rul::kMemPos || code == rul::kMemCho) {
        if (const CArticFngrInfo* info = FingeringOf(*this, evnt)) {
            switch (code) {
            case rul::kMemGen: value = info->GetGen(); break;
            case rul::kMemFng: value = info->GetFng(); break;
            case rul::kMemPos: value = info->GetPos(); break;
            default: value = info->GetCho(); break;
            }
        }
    } else if (evnt && code == rul::kMemCre) {
        // The set number arrives as a double in data; a negative one leaves the value at 0.0.
        const std::int32_t setNo = qv::Numbers::TruncToInt32(data);
        if (setNo >= 0) value = evnt->GetOut(static_cast<std::uint32_t>(setNo));
    } else if (evnt) {
        // Time, gate, key, velocity or a Prob cell: the members the pre-test reads as well.
        value = CArticRulProbe::NoteMember(*evnt, code, data);
    }
    if (out) *out = value;
    return 0;
}

// ---- event numbers ----

std::uint32_t CArticRulDataEvnt::EvntNoOf(const CArticWrkEvnt* evnt) const
{
    return evnt ? evnt->GetEvntNo() : kNoEvntNo;
}

std::uint32_t CArticRulDataEvnt::GetWrkEvntNo(int errFlag) { return EvntNoOf(GetEvnt(errFlag)); }
std::uint32_t CArticRulDataEvnt::GetNextWrkEvntNo(int errFlag) { return EvntNoOf(GetNext(errFlag)); }
std::uint32_t CArticRulDataEvnt::GetPrevWrkEvntNo(int errFlag) { return EvntNoOf(GetPrev(errFlag)); }
std::uint32_t CArticRulDataEvnt::GetWrkNextWrkEvntNo(int errFlag) { return EvntNoOf(GetWrkNext(errFlag)); }
std::uint32_t CArticRulDataEvnt::GetWrkPrevWrkEvntNo(int errFlag) { return EvntNoOf(GetWrkPrev(errFlag)); }
std::uint32_t CArticRulDataEvnt::GetAllNextWrkEvntNo(int errFlag) { return EvntNoOf(GetAllNext(errFlag)); }
std::uint32_t CArticRulDataEvnt::GetAllPrevWrkEvntNo(int errFlag) { return EvntNoOf(GetAllPrev(errFlag)); }

// ---- following ----

std::uint8_t CArticRulDataEvnt::GetDataType() const { return m_dataType; }

int CArticRulDataEvnt::GetDataEvnt(CArticRulDataEvnt** out) const
{
    if (out) *out = m_dataEvnt;
    return m_dataEvnt ? 1 : 0;
}

CArticRulDataEvnt* CArticRulDataEvnt::GetDataEvnt() const { return m_dataEvnt; }

void CArticRulDataEvnt::SetDataType(std::uint8_t dataType) { m_dataType = dataType; }

void CArticRulDataEvnt::SetDataEvnt(CArticRulDataEvnt* dataEvnt, std::uint8_t dataType)
{
    SetDataEvnt(dataEvnt);
    m_dataType = dataType;
}

void CArticRulDataEvnt::SetDataEvnt(CArticRulDataEvnt* dataEvnt)
{
    // Resolve looks at the bound event first, so the binding has to go for the followed variable
    // to take effect.
    SetEvnt(nullptr, 1);
    m_dataEvnt = dataEvnt;
}

// ---- errors on the current note ----

CArticWrkEvnt* CArticRulDataEvnt::CurrentEvnt() const
{
    CArticRulSet* owner = GetRulSet();
    // Errors are kept on the note by set number, so a set with a negative number has no place for
    // them. Variables without an owner, such as the entries of an event array, record nothing
    // either.
    if (!owner || owner->GetSetNo() < 0) return nullptr;
    CArticRulDataEvnt* current = owner->GetDataEvnt();
    // The lookup uses errFlag 0 because a failure reported from here would call SetErrInfo, which
    // asks for the current event again, without end.
    return current ? current->GetEvnt(0) : nullptr;
}

int CArticRulDataEvnt::GetErrInfo()
{
    CArticWrkEvnt* evnt = CurrentEvnt();
    if (!evnt) return 0;
    // A non-null event from CurrentEvnt proves that the owner exists and its number is not
    // negative, so neither is tested again here or in SetErrInfo.
    return evnt->GetErr(static_cast<std::uint32_t>(GetRulSet()->GetSetNo()));
}

void CArticRulDataEvnt::SetErrInfo(int value)
{
    CArticWrkEvnt* evnt = CurrentEvnt();
    if (!evnt) return;
    evnt->SetErr(static_cast<std::uint32_t>(GetRulSet()->GetSetNo()), value);
}

void CArticRulDataEvnt::SetErrStrInfo()
{
    CArticRulSet* owner = GetRulSet();
    if (!owner) return;
    // The variable holding the set's current note is reported as "thisEvnt", another by its
    // number, as "evnt7" for number 7.
    qv::ByteString name = owner->GetDataEvnt() == this ? qv::ByteString("thisEvnt")
                                                       : qv::Format("evnt%u", GetDataNo());
    // The name goes to the owner even when its set number is negative; the mark on the note is
    // then skipped.
    owner->SetErrInfo(name);
    SetErrInfo(1);
}
