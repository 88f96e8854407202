/*
 * Reads the lines of an init unit into a tree of track sections, block sections and expression
 * records, and copies, lists and clears that tree. Load tidies each line and LoadLine1 passes it
 * on by its header. The current track and block numbers live in Load and travel by reference, so a
 * "#blk" line needs an earlier "#trk" line and an "#exp" line needs both. An expression is walked
 * twice, first on a copy to check it and then to build its record, so both walks must accept the
 * same grammar.
 */
#include "rules/CArticRulInit.h"

#include "base/Numbers.h"
#include "base/Texts.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulUtil.h"
#include "work/CArticErr.h"

#include <cstring>

namespace {

const char kHeaderDelims[] = ":+-*/,(){}";
// The arithmetic signs are missing here so that a signed constant such as -12 stays one token.
const char kInitArgDelims[] = ":,(){}";

bool StartsWith(const qv::ByteString& s, const char* prefix)
{
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// The C library's atoi over the text after prefix (saturating instead of overflowing).
bool ReadSetting(const qv::ByteString& line, const char* prefix, std::int32_t& out)
{
    // Without the prefix the target keeps its value, so Load can try every setting on every line.
    if (!StartsWith(line, prefix)) return false;
    out = qv::Numbers::StrToL(line.c_str() + std::strlen(prefix), nullptr, 10);
    return true;
}

// True when the whole text reads as an integer in C notation.
bool ReadWholeLong(const qv::ByteString& s, std::int32_t& value)
{
    // On an empty text the end pointer would equal the end of the text and the test below would
    // pass, so it is refused first.
    if (s.empty()) return false;
    const char* end = nullptr;
    // Base 0 lets the prefix choose the base: "0x10" gives 16 and "010" gives 8. "12a" stops at
    // the letter and fails the end test.
    value = qv::Numbers::StrToL(s.c_str(), &end, 0);
    return end == s.c_str() + s.size();
}

// A missing item is written to the out-parameter as null, so the caller's pointer does not keep an
// old value.
template <class T>
int OutOf(T* item, T** out)
{
    if (out) *out = item;
    return item ? 1 : 0;
}

} // namespace

// These bodies need the complete entry classes, which are only declared at the point where the
// header defines the structs.
std::uint32_t CArticRulInitRecs::No(const CArticRulExpEvnt& rec) { return rec.GetEvntNo(); }
void CArticRulInitBlks::SetPos(CArticRulInitBlk& blk, qv::Position pos) { blk.SetPosBlk(pos); }
qv::Position CArticRulInitBlks::GetPos(const CArticRulInitBlk& blk) { return blk.GetPosBlk(); }
std::uint32_t CArticRulInitBlks::No(const CArticRulInitBlk& blk) { return blk.GetBlkNo(); }
void CArticRulInitTrks::SetPos(CArticRulInitTrk& trk, qv::Position pos) { trk.SetPosTrk(pos); }
qv::Position CArticRulInitTrks::GetPos(const CArticRulInitTrk& trk) { return trk.GetPosTrk(); }
std::uint32_t CArticRulInitTrks::No(const CArticRulInitTrk& trk) { return trk.GetTrkNo(); }

// ============================================================================================
// CArticRulInitBlk

CArticRulInitBlk::CArticRulInitBlk(CArticRulInitTrk* owner, std::uint32_t blkNo)
    : m_owner(owner), m_blkNo(blkNo)
{
}

CArticRulInitBlk& CArticRulInitBlk::operator=(const CArticRulInitBlk& src)
{
    // Without this test, assigning a section to itself would delete the records before they could
    // be copied.
    if (this == &src) return *this;
    // Owner, block number and list position stay as they are; CopyBlkList therefore passes the
    // number to the constructor.
    m_name = src.m_name;
    ClearEvntList();
    CopyEvntList(*src.GetElemList());
    return *this;
}

// During destruction the virtual calls resolve to this class, so an override in a derived class
// does not run here.
CArticRulInitBlk::~CArticRulInitBlk() { DeleteEvntList(); }

int CArticRulInitBlk::GetStrList(qv::StringList& out)
{
    out.AddTail(qv::Format("BLK:%u", m_blkNo));
    for (CArticRulExpEvnt* rec : *GetElemList()) {
        if (!rec) continue;
        qv::ByteString text = rec->GetExpEvnt();
        if (!text.empty()) out.AddTail(text);
    }
    return 0;
}

int CArticRulInitBlk::GetEvntList(EvntList** out) const
{
    if (out) *out = GetEvntList();
    return 1;
}

// Hands out the live list, not a copy, even from a const section; changes made through it change
// the section.
CArticRulInitBlk::EvntList* CArticRulInitBlk::GetEvntList() const { return const_cast<EvntList*>(GetElemList()); }

int CArticRulInitBlk::GetOwner(CArticRulInitTrk** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticRulInitTrk* CArticRulInitBlk::GetOwner() const { return m_owner; }

int CArticRulInitBlk::GetRulInit(CArticRulInit** out) const { return OutOf(GetRulInit(), out); }
// The unit is reached through the track section, so a block without an owner has none.
CArticRulInit* CArticRulInitBlk::GetRulInit() const { return m_owner ? m_owner->GetOwner() : nullptr; }
std::uint32_t CArticRulInitBlk::GetBlkNo() const { return m_blkNo; }
void CArticRulInitBlk::SetBlkNo(std::uint32_t no) { m_blkNo = no; }

int CArticRulInitBlk::GetBlkName(qv::ByteString* out) const
{
    if (out) *out = m_name;
    return 1;
}

qv::ByteString CArticRulInitBlk::GetBlkName() const { return m_name; }
void CArticRulInitBlk::SetBlkName(const qv::ByteString& name) { m_name = name; }
int CArticRulInitBlk::SetEvntPos() { return 1; }
int CArticRulInitBlk::ResetEvntPos() { return 1; }

int CArticRulInitBlk::GetTrkNoBlkNo(std::uint32_t* trkNo, std::uint32_t* blkNo) const
{
    // Here 0 means success, unlike the getters that return 1. Without an owner neither
    // out-parameter is written.
    if (!m_owner) return 1;
    if (trkNo) *trkNo = m_owner->GetTrkNo();
    if (blkNo) *blkNo = m_blkNo;
    return 0;
}

void CArticRulInitBlk::Clear()
{
    m_name.clear();
    ClearEvntList();
}

qv::Position CArticRulInitBlk::GetPosBlk() const { return m_posBlk; }
void CArticRulInitBlk::SetPosBlk(qv::Position pos) { m_posBlk = pos; }

// DeleteAll frees the records, whereas Remove and RemoveAll would leave them to the caller.
void CArticRulInitBlk::ClearEvntList() { DeleteAll(); }

void CArticRulInitBlk::CopyEvntList(const EvntList& src)
{
    // Copies are appended to what is already there, so the assignment operator clears the list
    // first.
    for (const CArticRulExpEvnt* rec : src) {
        if (!rec) continue;
        auto copy = std::make_unique<CArticRulExpEvnt>(nullptr, rec->GetEvntNo());
        *copy = *rec;
        AddTail(std::move(copy));
    }
}

void CArticRulInitBlk::DeleteEvntList() { ClearEvntList(); }

// ============================================================================================
// CArticRulInitTrk

CArticRulInitTrk::CArticRulInitTrk(CArticRulInit* owner, std::uint32_t trkNo)
    : m_owner(owner), m_trkNo(trkNo)
{
}

CArticRulInitTrk& CArticRulInitTrk::operator=(const CArticRulInitTrk& src)
{
    // Guards the blocks in the same way: clearing would otherwise delete the source of the copy.
    if (this == &src) return *this;
    m_name = src.m_name;
    ClearBlkList();
    CopyBlkList(*src.GetElemList());
    return *this;
}

CArticRulInitTrk::~CArticRulInitTrk() { DeleteBlkList(); }

int CArticRulInitTrk::GetStrList(qv::StringList& out)
{
    out.AddTail(qv::Format("TRK:%u", m_trkNo));
    int result = 0;
    for (CArticRulInitBlk* blk : *GetElemList()) {
        if (!blk) continue;
        int r = blk->GetStrList(out);
        // The first failure is kept, but the remaining blocks are still listed.
        if (r && !result) result = r;
    }
    return result;
}

int CArticRulInitTrk::GetBlkList(BlkList** out) const
{
    if (out) *out = GetBlkList();
    return 1;
}

CArticRulInitTrk::BlkList* CArticRulInitTrk::GetBlkList() const { return const_cast<BlkList*>(GetElemList()); }

int CArticRulInitTrk::GetOwner(CArticRulInit** out) const
{
    if (out) *out = m_owner;
    return 1;
}

CArticRulInit* CArticRulInitTrk::GetOwner() const { return m_owner; }
std::uint32_t CArticRulInitTrk::GetTrkNo() const { return m_trkNo; }
void CArticRulInitTrk::SetTrkNo(std::uint32_t no) { m_trkNo = no; }

int CArticRulInitTrk::GetTrkName(qv::ByteString* out) const
{
    if (out) *out = m_name;
    return 1;
}

qv::ByteString CArticRulInitTrk::GetTrkName() const { return m_name; }
void CArticRulInitTrk::SetTrkName(const qv::ByteString& name) { m_name = name; }

void CArticRulInitTrk::Clear()
{
    m_name.clear();
    ClearBlkList();
}

qv::Position CArticRulInitTrk::GetPosTrk() const { return m_posTrk; }
void CArticRulInitTrk::SetPosTrk(qv::Position pos) { m_posTrk = pos; }

void CArticRulInitTrk::ClearBlkList() { DeleteAll(); }

void CArticRulInitTrk::CopyBlkList(const BlkList& src)
{
    for (const CArticRulInitBlk* blk : src) {
        if (!blk) continue;
        // The copy gets this track as its owner, not the source's, so its GetRulInit leads to the
        // unit that holds the copy.
        auto copy = std::make_unique<CArticRulInitBlk>(this, blk->GetBlkNo());
        *copy = *blk;
        AddTail(std::move(copy));
    }
}

void CArticRulInitTrk::DeleteBlkList() { ClearBlkList(); }

// ============================================================================================
// CArticRulInit

CArticRulInit::CArticRulInit(CArticRul* owner) : m_owner(owner) {}

CArticRulInit& CArticRulInit::operator=(const CArticRulInit& src)
{
    if (this == &src) return *this;
    // Has to come before the assignments, because it resets the error kind and the nesting
    // settings copied below.
    Clear();
    m_initNo = src.m_initNo;
    m_procNestFlag = src.m_procNestFlag;
    m_procNest = src.m_procNest;
    m_direction = src.m_direction;
    m_errKind = src.m_errKind;
    m_pbProc = src.m_pbProc;
    m_tgMode = src.m_tgMode;
    m_instNum = src.m_instNum;
    CopyTrkList(*src.GetElemList());
    return *this;
}

CArticRulInit::~CArticRulInit() { DeleteTrkList(); }

void CArticRulInit::DispLoadErrMsg(const qv::ByteString& function, const qv::ByteString& line, int result)
{
    // Lets Load call this after every line without testing the result itself.
    if (result == 0) return;
    DispErrMsg(qv::txt::kRulLoadErrTitle, qv::txt::kRulLoadErrLineMsg, function,
               qv::ByteString(qv::txt::kRulInitLineLabel) + line);
}

void CArticRulInit::DispErrMsg(const qv::ByteString& title, const qv::ByteString& text,
                               const qv::ByteString& function, const qv::ByteString& detail)
{
    // The error is stored first because the dialog call receives only the title and a flag, not
    // the text.
    CArticErr::Set(text, GetClassName(), function, detail);
    CArticErr::DoModalErrDlgWithLast(title, 0x10);
    // The offending line is recorded once more as an entry of its own kind; an empty detail adds
    // none.
    if (!detail.empty()) CArticErr::Set(CArticErr::kKindMsgLine, detail, GetClassName(), function, "");
}

std::uint8_t CArticRulInit::GetErrKind() const { return m_errKind; }
void CArticRulInit::SetErrKind(std::uint8_t kind) { m_errKind = kind; }

std::uint32_t CArticRulInit::GetTrkNo(int index) const
{
    CArticRulInitTrk* trk = Get(index);
    // "#trk0" is a valid header, so a result of 0 does not by itself tell a missing section from
    // section 0.
    return trk ? trk->GetTrkNo() : 0;
}

std::uint32_t CArticRulInit::GetBlkNo(int trkIndex, int blkIndex) const
{
    CArticRulInitTrk* trk = Get(trkIndex);
    CArticRulInitBlk* blk = trk ? trk->Get(blkIndex) : nullptr;
    return blk ? blk->GetBlkNo() : 0;
}



std::uint32_t CArticRulInit::GetInitNo() const { return m_initNo; }
std::int32_t CArticRulInit::GetProcNestFlag() const { return m_procNestFlag; }
std::int32_t CArticRulInit::GetProcNest() const { return m_procNest; }
std::int32_t CArticRulInit::GetDirection() const { return m_direction; }
std::int32_t CArticRulInit::GetPbProc() const { return m_pbProc; }
std::int32_t CArticRulInit::GetTgMode() const { return m_tgMode; }
std::int32_t CArticRulInit::GetInstNum() const { return m_instNum; }
void CArticRulInit::SetInitNo(std::uint32_t no) { m_initNo = no; }
void CArticRulInit::SetProcNestFlag(std::int32_t flag) { m_procNestFlag = flag; }
void CArticRulInit::SetProcNest(std::int32_t nest) { m_procNest = nest; }
void CArticRulInit::SetDirection(std::int32_t direction) { m_direction = direction; }

void CArticRulInit::GetClassName(qv::ByteString* out) const
{
    if (out) *out = GetRuntimeClassName();
}

qv::ByteString CArticRulInit::GetClassName() const { return GetRuntimeClassName(); }

void CArticRulInit::Clear()
{
    m_errKind = 0;
    m_procNestFlag = 0;
    m_procNest = 0;
    m_direction = 0;
    ClearTrkList();
}

int CArticRulInit::GetExpEvnt(qv::StringList&) { return 1; }

int CArticRulInit::GetTrkList(TrkList** out) const
{
    if (out) *out = GetTrkList();
    return 1;
}

CArticRulInit::TrkList* CArticRulInit::GetTrkList() const { return const_cast<TrkList*>(GetElemList()); }

void CArticRulInit::ClearTrkList() { DeleteAll(); }

void CArticRulInit::CopyTrkList(const TrkList& src)
{
    for (const CArticRulInitTrk* trk : src) {
        if (!trk) continue;
        auto copy = std::make_unique<CArticRulInitTrk>(this, trk->GetTrkNo());
        *copy = *trk;
        AddTail(std::move(copy));
    }
}

void CArticRulInit::DeleteTrkList() { ClearTrkList(); }

// ---- reading ----

int CArticRulInit::Load(const qv::StringList& lines)
{
    // Runs before the empty test, so an empty list also leaves the unit without sections. The
    // three comment settings survive, and a unit without such lines keeps the values it had.
    Clear();
    if (lines.IsEmpty()) return 1;
    // Until a "#trk" and a "#blk" line succeed, both numbers stay at kNone and expression lines
    // fail.
    std::uint32_t trkNo = kNone;
    std::uint32_t blkNo = kNone;
    int result = 0;
    for (const qv::ByteString& written : lines) {
        CExString line(written);
        // Removing blanks first lets an indented or spaced setting line match its prefix; blanks
        // inside quotes belong to text arguments and stay.
        line.RemoveBlankOutsideQuote();
        ReadSetting(line, ";##PbProc:", m_pbProc);
        ReadSetting(line, ";##TgMode:", m_tgMode);
        ReadSetting(line, ";##InstNum:", m_instNum);
        // The settings begin with a semicolon themselves, so they must be read before comments are
        // cut off.
        line.CutComment();
        if (line.empty()) continue;
        int r = LoadLine1(line, trkNo, blkNo);
        // Reports the line as it was written, not the shortened form that was parsed.
        DispLoadErrMsg("Load", written, r);
        if (r) result = r;
    }
    return result;
}

int CArticRulInit::LoadLine1(CExString& line, std::uint32_t& trkNo, std::uint32_t& blkNo)
{
    if (line.empty()) return 1;
    CExString rest;
    CExString token = line.GetToken(rest, kHeaderDelims);
    if (!token.empty() && token[0] == ';') return 0;
    if (token.empty() || token[0] != '#') return 1;
    CExString header = token.substr(1);
    CExString keyword;
    int number = -1;
    if (int r = CheckHeader(header, keyword, number)) return r;

    if (keyword == "init") {
        // A bare "#init" arrives with -1 and counts as unit 2; a number other than 1 or 2 fails
        // and leaves m_initNo alone.
        if (number == 1 || number == 2)
            m_initNo = static_cast<std::uint32_t>(number);
        else if (number == -1)
            m_initNo = 2;
        else
            return 1;
        return 0;
    }
    if (keyword == "procNest") return MakeProcNest(rest);
    // Sections and records need their number.
    if (number < 0) return 1;
    const auto no = static_cast<std::uint32_t>(number);
    if (keyword == "trk") {
        int r = MakeInitTrk(no);
        // Only a successful header moves the current track. The block number stays: after "#trk1",
        // "#blk5", "#trk2", an "#exp" line looks for block 5 in track 2.
        if (r == 0) trkNo = no;
        return r;
    }
    if (keyword == "blk") {
        int r = MakeInitBlk(trkNo, no);
        if (r == 0) blkNo = no;
        return r;
    }
    if (keyword == "exp") return MakeExpEvnt(trkNo, blkNo, no, rest);
    return 1;
}

int CArticRulInit::CheckHeader(CExString& header, CExString& keyword, int& number)
{
    keyword.clear();
    number = -1;
    // The bare words skip DivParam and keep the number at -1. "procNest" is accepted only here,
    // since the list of names below does not contain it.
    if (header == "init" || header == "procNest") {
        keyword = header;
        return 0;
    }
    CExString name, member, text;
    int memberNo = -1, cls = 0;
    double value = 0.0;
    if (int r = CArticRulUtil::DivParam(header, name, number, member, memberNo, value, text, cls)) return r;
    // A header names a section or a record, never a member of one.
    if (!member.empty()) return 1;
    if (name != "init" && name != "trk" && name != "blk" && name != "exp") return 1;
    keyword = name;
    return 0;
}

int CArticRulInit::MakeProcNest(CExString& rest)
{
    // Set before the values are read, so "#procNest" alone is enough, and a line with a bad value
    // still leaves the flag at 1.
    m_procNestFlag = 1;
    if (rest.empty()) return 0;
    // Passing rest as source and as remainder cuts the token off the front, so the next call finds
    // the direction.
    CExString value = rest.GetToken(rest, kHeaderDelims);
    if (value == "0")
        m_procNest = 0;
    else if (value == "1")
        m_procNest = 1;
    else
        return 1;
    // A missing direction keeps the current one, which is 0 after Clear unless an earlier line has
    // set it.
    if (rest.empty()) return 0;
    CExString dir = rest.GetToken(rest, kHeaderDelims);
    if (dir == "dir0")
        m_direction = 0;
    else if (dir == "dir1")
        m_direction = 1;
    else
        return 1;
    return 0;
}

int CArticRulInit::MakeInitTrk(std::uint32_t trkNo)
{
    // kNone is INT_MAX, so the number 2147483647 cannot be used for a section.
    if (trkNo == kNone) return 1;
    // A repeated header is no error: it goes back to the existing section, and later blocks are
    // added there.
    if (Get(trkNo)) return 0;
    return AddTail(std::make_unique<CArticRulInitTrk>(this, trkNo)) ? 0 : 1;
}

int CArticRulInit::MakeInitBlk(std::uint32_t trkNo, std::uint32_t blkNo)
{
    if (trkNo == kNone || blkNo == kNone) return 1;
    CArticRulInitTrk* trk = Get(trkNo);
    if (!trk) return 1;
    // As with tracks, naming an existing block again continues it.
    if (trk->Get(blkNo)) return 0;
    return trk->AddTail(std::make_unique<CArticRulInitBlk>(trk, blkNo)) ? 0 : 1;
}

int CArticRulInit::MakeExpEvnt(std::uint32_t trkNo, std::uint32_t blkNo, std::uint32_t evntNo, CExString& rest)
{
    if (trkNo == kNone || blkNo == kNone) return 1;
    CArticRulInitTrk* trk = Get(trkNo);
    CArticRulInitBlk* blk = trk ? trk->Get(blkNo) : nullptr;
    // Unlike a section, a record cannot be reopened: a second "#exp" with the same number in one
    // block fails and the first one stays.
    if (!blk || blk->Get(evntNo)) return 1;
    // The check uses up its text token by token, so it works on a copy and leaves rest whole for
    // MakeExpFunc.
    CExString check(rest);
    if (int r = CheckExpFunc(check)) return r;
    return MakeExpFunc(rest, evntNo, blk);
}

int CArticRulInit::CheckExpFunc(CExString& text)
{
    if (text.empty()) return 1;
    CExString name = text.GetToken(text, kHeaderDelims);
    int count = 0;
    int masks[rul::kMaxExpArg] = {};
    // Passes on the catalog's own result code, which Load then reports and may return.
    if (int r = rul::GetExpArgmentInfo(name, &count, masks)) return r;
    return CheckExpArgument(text, count, masks);
}

int CArticRulInit::CheckExpArgument(CExString& text, int count, const int* masks)
{
    int pos = 0;
    while (!text.empty()) {
        const std::size_t before = text.size();
        CExString token = text.GetTokenMB(text, kInitArgDelims);
        if (token.empty()) {
            // An empty token that used up nothing would repeat forever, so the walk ends; one that
            // did shorten the text is just skipped.
            if (text.size() >= before) break;
            continue;
        }
        if (!text.empty() && text[0] == '{') {
            std::int32_t groupCount = 0;
            // The token before the brace is the group's count, for example "0" in "0{}".
            if (!ReadWholeLong(token, groupCount)) return 1;
            // Only an empty group closes here; a member inside a group has no event to name.
            if (text.compare(0, 2, "{}") != 0) return 1;
            text.erase(0, 2);
            // The count must be 0 to match the empty braces, and the function must take an event
            // group at this place.
            if (groupCount != 0 || pos >= count || !(masks[pos] & rul::kArgEvntGroup)) return 1;
            ++pos;
            continue;
        }
        CExString name, member, str;
        int number = -1, memberNo = -1, cls = 0, type = 0;
        double value = 0.0;
        if (int r = CArticRulUtil::DivParam(token, name, number, member, memberNo, value, str, cls)) return r;
        if (int r = CArticRulUtil::GetArgType(nullptr, name, number, member, memberNo, value, str, cls, 0, type))
            return r;
        // Constants beyond the expected count are parsed but neither matched against a mask nor
        // counted; MakeExpArgument still puts them in the list. A group in that place fails above.
        if (pos < count) {
            // Only constants have a type here; anything else names what an init unit lacks.
            if (type == 0 || !rul::ArgFits(type, masks[pos])) return 1;
            ++pos;
        }
    }
    // Too few arguments fail here: one constant for a function that takes two leaves pos at 1.
    return pos == count ? 0 : 1;
}

int CArticRulInit::MakeExpFunc(CExString& text, std::uint32_t evntNo, CArticRulInitBlk* blk)
{
    if (!blk || text.empty()) return 1;
    CExString name = text.GetToken(text, kHeaderDelims);
    int count = 0;
    int masks[rul::kMaxExpArg] = {};
    if (rul::GetExpArgmentInfo(name, &count, masks) != 0) return 1;
    // The smart pointers free the half-built list and record on every early return, so the block
    // only receives complete records.
    auto list = std::make_unique<CArticRulElmList>();
    if (MakeExpArgument(text, list.get()) != 0) return 1;
    auto rec = std::make_unique<CArticRulExpEvnt>(nullptr, evntNo);
    rec->SetExpEvntName(name);
    rec->SetRulElmList(std::move(list));
    return blk->AddTail(std::move(rec)) ? 0 : 1;
}

int CArticRulInit::MakeExpArgument(CExString& text, CArticRulElmList* list)
{
    if (!list) return 1;
    // Walks the text just as CheckExpArgument does; a change to the grammar has to be made in
    // both.
    while (!text.empty()) {
        const std::size_t before = text.size();
        CExString token = text.GetTokenMB(text, kInitArgDelims);
        if (token.empty()) {
            if (text.size() >= before) break;
            continue;
        }
        auto elm = std::make_unique<CArticRulElm>();
        if (!text.empty() && text[0] == '{') {
            if (text.compare(0, 2, "{}") != 0) return 1;
            text.erase(0, 2);
            // The empty list marks the argument as a group. Its count is not stored, since the
            // check has already required 0.
            elm->SetRulElmList(std::make_unique<CArticRulElmList>());
        } else {
            CExString name, member, str;
            int number = -1, memberNo = -1, cls = 0;
            double value = 0.0;
            if (CArticRulUtil::DivParam(token, name, number, member, memberNo, value, str, cls) != 0) return 1;
            // Only constants get through: a name or a member would refer to something that an init
            // unit does not have.
            if (cls != rul::kClassPlain || !name.empty() || !member.empty()) return 1;
            if (str.empty())
                elm->SetData(value);
            else
                elm->SetStrData(str);
        }
        // After release the smart pointer no longer frees the element; until here each failing
        // return does.
        list->AddTail(elm.release());
    }
    return 0;
}
