/*
 * Keeps a table of expression classes and uses each class's line description to do work that would
 * otherwise need code per class. The rows are completed once by Entries(), indexed by name on the
 * first Find(), and read-only from then on. Writing an event's parameters, cloning an event and
 * answering argument queries go through Find() and then through the description found. Copying a
 * whole expression set walks tracks, blocks and events, clones each event by its class name and
 * ties the results to a given model. The last functions adapt a set in place, read a quoted file
 * name from an argument text and look up a block by numbers.
 */
#include "loader/CArticExpUtil.h"

#include "base/Cp932.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpArray.h"
#include "expr/CArticExpArraySlurPb.h"
#include "expr/CArticExpArrayTie.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpCre.h"
#include "expr/CArticExpDebug.h"
#include "expr/CArticExpDel.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpFileSmfContCc.h"
#include "expr/CArticExpFileSmfContPb.h"
#include "expr/CArticExpFileSmfFree.h"
#include "expr/CArticExpFileSmfNote.h"
#include "expr/CArticExpFileSmfNoteTril.h"
#include "expr/CArticExpFileSmfNoteTrml.h"
#include "expr/CArticExpFileSmfNoteTurn.h"
#include "expr/CArticExpInit.h"
#include "expr/CArticExpInitPrm.h"
#include "expr/CArticExpInitPro.h"
#include "expr/CArticExpLayer.h"
#include "expr/CArticExpOrgContCc.h"
#include "expr/CArticExpPitch.h"
#include "expr/CArticExpPitchGtr.h"
#include "expr/CArticExpPack.h"
#include "expr/CArticExpStres.h"
#include "expr/CArticExpStresContCcTime.h"
#include "expr/CArticExpStresVelo.h"
#include "expr/CArticExpTempo.h"
#include "expr/CArticExpTrk.h"
#include "expr/CArticExpArrayStop.h"
#include "expr/CArticExpArrayTrill.h"
#include "expr/CArticExpArrayTurn.h"
#include "expr/CArticExpDur.h"
#include "expr/CArticExpKey.h"
#include "expr/CArticExpTime.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "work/CArticErr.h"
#include "work/CArticProcView.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkTrk.h"
#include "work/CExCursor.h"
#include "work/CExString.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <tuple>

namespace {

constexpr int N = rul::kMaskNumIn;     // a number
constexpr int T = rul::kMaskTextIn;    // a text
constexpr int L = rul::kMaskEvntList;  // a target list
constexpr int S = rul::kArgStrIn;      // a text variable
constexpr int V = rul::kArgVAryOut;    // a value-array output

using Entry = CArticExpUtil::Entry;

// An array sized for kMaxExpArg masks therefore has room for kMaxArg of them; raising kMaxArg
// beyond that stops the build.
static_assert(CArticExpUtil::kMaxArg <= rul::kMaxExpArg);

// A built class: its line description, from which its row is derived.
template <class C>
constexpr Entry Built()
{
    // The count of 0 and the empty masks are placeholders. Entries() fills them from the
    // description, so code that needs them must read Entries() and not kRows.
    return {C::StaticClassName(), 0, {}, &C::kDesc};
}

// Maps the kind of a described argument to the mask its row carries: Whole and Real both become N,
// while Time becomes T because a time may be written with slashes. A kind the switch does not name
// gives 0, so a new kind needs a case here and one in GetDescribedParam().
int MaskOf(qv::desc::Kind kind)
{
    switch (kind) {
    case qv::desc::Kind::Targets:
    case qv::desc::Kind::Targets2:
        return L;
    case qv::desc::Kind::NewEvnts:
        return V;
    case qv::desc::Kind::Whole:
    case qv::desc::Kind::Real:
        return N;
    case qv::desc::Kind::Text:
    case qv::desc::Kind::Hex:
    case qv::desc::Kind::Time:
        return T;
    case qv::desc::Kind::VarTime:
        return S;
    }
    return 0;
}

// Every expression class in registry order, each by its description.
const Entry kRows[] = {
    Built<CArticExpTempoAbs>(),
    Built<CArticExpTempoAbsRel>(),
    Built<CArticExpTempoRelFix>(),
    Built<CArticExpTempoRelCrv>(),
    Built<CArticExpTempoFermata>(),
    Built<CArticExpTempoBreath>(),
    Built<CArticExpInitPrmChange>(),
    Built<CArticExpInitPrmChange2>(),
    Built<CArticExpInitPrmChange3>(),
    Built<CArticExpInitPrmChangeXg>(),
    Built<CArticExpInitPrmChangeXg2>(),
    Built<CArticExpInitPrmChangeXg3>(),
    Built<CArticExpInitXginit>(),
    Built<CArticExpInitXginit2>(),
    Built<CArticExpInitPro>(),
    Built<CArticExpInitPro2>(),
    Built<CArticExpInitPro3>(),
    Built<CArticExpInitPbRange>(),
    Built<CArticExpInitPbRange2>(),
    Built<CArticExpInitPbRange3>(),
    Built<CArticExpStresVeloNoteAbs>(),
    Built<CArticExpStresVeloNoteRel>(),
    Built<CArticExpStresVeloTimeAbs>(),
    Built<CArticExpStresVeloTimeRel>(),
    Built<CArticExpStresVeloTimeRelCrv>(),
    Built<CArticExpDurRel>(),
    Built<CArticExpDurRel2>(),
    Built<CArticExpDurAbs>(),
    Built<CArticExpDurBp>(),
    Built<CArticExpDurAll>(),
    Built<CArticExpKeySft>(),
    Built<CArticExpArraySlurPb>(),
    Built<CArticExpArraySlurDur>(),
    Built<CArticExpArrayTie>(),
    Built<CArticExpArrayTurn1>(),
    Built<CArticExpArrayTurn2>(),
    Built<CArticExpArrayTurn3>(),
    Built<CArticExpArrayTurn4>(),
    Built<CArticExpArrayTurn5>(),
    Built<CArticExpArrayTurn6>(),
    Built<CArticExpArrayTrill1>(),
    Built<CArticExpArrayTrill2>(),
    Built<CArticExpArrayStop>(),
    Built<CArticExpArrayUsrStop>(),
    Built<CArticExpStresContCcTimeAbs>(),
    Built<CArticExpStresContCcTimeRelFix>(),
    Built<CArticExpStresContCcTimeRelAreaFix>(),
    Built<CArticExpStresContCcTimeRelCrv>(),
    Built<CArticExpStresContCcNoteCrv>(),
    Built<CArticExpStresContCcNoteCreAbs>(),
    Built<CArticExpStresContCcNoteCreAbs2>(),
    Built<CArticExpStresContCcNoteCreRel>(),
    Built<CArticExpStresContCcNoteCreRel2>(),
    Built<CArticExpPackNrpnNoteCreAbs>(),
    Built<CArticExpPackNrpnNoteCreRel>(),
    Built<CArticExpPackRpnNoteCreAbs>(),
    Built<CArticExpPackRpnNoteCreRel>(),
    Built<CArticExpPitchCrv>(),
    Built<CArticExpPitchCrv2>(),
    Built<CArticExpPitchSlide>(),
    Built<CArticExpPitchSlide2>(),
    Built<CArticExpPitchGtrBend>(),
    Built<CArticExpPitchGtrSlide>(),
    Built<CArticExpTimeSft>(),
    Built<CArticExpTimeSft2>(),
    Built<CArticExpTimeSwing>(),
    Built<CArticExpTimeWaltz>(),
    Built<CArticExpFileSmfContCc>(),
    Built<CArticExpFileSmfContCc2>(),
    Built<CArticExpFileSmfContCc3>(),
    Built<CArticExpFileSmfContPb>(),
    Built<CArticExpFileSmfContPb2>(),
    Built<CArticExpFileSmfContPb3>(),
    Built<CArticExpFileSmfContPb4>(),
    Built<CArticExpFileSmfContPbEg>(),
    Built<CArticExpFileSmfContPbEg2>(),
    Built<CArticExpFileSmfNoteTril2>(),
    Built<CArticExpFileSmfNoteTril3>(),
    Built<CArticExpFileSmfNoteTurn>(),
    Built<CArticExpFileSmfNoteTurn2>(),
    Built<CArticExpFileSmfNoteMord2>(),
    Built<CArticExpFileSmfNoteTrml1>(),
    Built<CArticExpFileSmfNoteTrml2>(),
    Built<CArticExpFileSmfNoteGlis1>(),
    Built<CArticExpFileSmfNoteArpg>(),
    Built<CArticExpFileSmfFree>(),
    Built<CArticExpOrgContCc>(),
    Built<CArticExpLayerBow1>(),
    Built<CArticExpLayerBow2>(),
    Built<CArticExpLayerNote1>(),
    Built<CArticExpLayerNote2>(),
    Built<CArticExpCreNote>(),
    Built<CArticExpCreNote2>(),
    Built<CArticExpDel>(),
    Built<CArticExpDebug_i>(),
    Built<CArticExpDebug_i2>(),
    Built<CArticExpDebug_d>(),
};

// The registry: the rows, a built class's derived from its description.
const std::array<Entry, std::size(kRows)>& Entries()
{
    // Built by the first call and kept until the program ends, so the row pointers given out by
    // GetEntry() and Find() stay valid.
    static const std::array<Entry, std::size(kRows)> entries = [] {
        std::array<Entry, std::size(kRows)> all{};
        for (std::size_t i = 0; i < all.size(); ++i) {
            all[i] = kRows[i];
            if (const qv::desc::ExpDesc* desc = all[i].desc) {
                all[i].count = desc->count;
                // Bounded by the description and by the size of masks. A description with 3
                // arguments sets masks 0 to 2, and the others keep the zeros they were copied
                // with.
                for (int a = 0; a < desc->count && a < CArticExpUtil::kMaxArg; ++a)
                    all[i].masks[a] = MaskOf(desc->args[a].kind);
            }
        }
        return all;
    }();
    return entries;
}

// A class with a second work-event list, re-linked too when cloned against a model.
bool HasSecondList(const qv::desc::ExpDesc& desc)
{
    // NewEvnts counts here as well, although MaskOf() gives it the output mask V and not the list
    // mask L.
    for (int i = 0; i < desc.count; ++i)
        if (desc.args[i].kind == qv::desc::Kind::Targets2 || desc.args[i].kind == qv::desc::Kind::NewEvnts)
            return true;
    return false;
}

// The match is on exact names. A further trace class has to be added here too, or CopyExpForCore()
// and TakeForCore() will keep its events.
bool IsTrace(std::string_view name)
{
    return name == "CArticExpDebug_i" || name == "CArticExpDebug_i2" || name == "CArticExpDebug_d";
}

// The function argument is the public method that failed, so the error points there and not at
// this helper; the class name goes into the detail text.
void SetRegistryError(const char* message, const char* function, const qv::ByteString& name)
{
    CArticErr::Set(message, "CArticExpUtil", function, qv::txt::kClassNameLabel + name);
}

// The target list as the expression lines write it, against the event's model or, without
// one, its part-assignment model. Non-zero (nothing appended) when it cannot be written.
int AddTargetList(CArticExpEvnt* evnt, CArticWrkUtil::EvntList* list, qv::StringList& params)
{
    CArticWrk* wrk = evnt->GetWrk();
    if (!wrk) wrk = evnt->GetMidWrk();
    qv::ByteString text;
    // The text goes into a local first, so a failing call leaves params as it was.
    if (int r = CArticWrkUtil::GetWrkEvntListParam(wrk, list, text)) return r;
    params.AddTail(text);
    return 0;
}

qv::ByteString Long(std::int32_t value)
{
    CExString text;
    text.SetLong(value);
    return text;
}

// A time as the lines write it: measure/beat/tick, or the tick.
qv::ByteString TimeText(const qv::desc::TimeValue& time)
{
    // ticks is the whole time in one number, while tick is only the last part of the measure form.
    // With isMeas set, measure 3, beat 2 and tick 240 give 3/2/240; without it, ticks of 480 gives
    // 480.
    if (!time.isMeas) return Long(static_cast<std::int32_t>(time.ticks));
    return Long(static_cast<std::int32_t>(time.meas)) + "/" + Long(static_cast<std::int32_t>(time.beat)) + "/" +
           Long(static_cast<std::int32_t>(time.tick));
}

// A hex text as the lines write it: between double quotes.
qv::ByteString Quoted(const qv::ByteString& text)
{
    // AddDQ changes the string it is handed, so it works on a copy and the caller's text stays
    // unquoted.
    CExString quoted(text);
    CArticUtil::AddDQ(quoted);
    return quoted;
}

// The parameter words of evnt as its description writes them, in line order. 0, or the
// failure of a list that cannot be written (the words before it stay appended).
int GetDescribedParam(const qv::desc::ExpDesc& desc, CArticExpEvnt* evnt, qv::StringList& params)
{
    using qv::desc::Kind;
    // Each description entry fetches its value from the event through get, and the kind decides
    // which field of the value is read. The order of the entries is the order of the words, so
    // reordering a description changes the written line.
    for (int i = 0; i < desc.count; ++i) {
        const qv::desc::Arg& arg = desc.args[i];
        // Declared inside the loop so that no field set for one argument is still there for the
        // next.
        qv::desc::Value value;
        arg.get(*evnt, value);
        switch (arg.kind) {
        case Kind::Targets:
        case Kind::Targets2:
        case Kind::NewEvnts:
            // The cast only removes the const of value.list, because the list writer takes a
            // non-const pointer.
            if (int r = AddTargetList(evnt, const_cast<CArticWrkUtil::EvntList*>(value.list), params)) return r;
            break;
        case Kind::Whole:
            params.AddTail(Long(static_cast<std::int32_t>(value.whole)));
            break;
        case Kind::Real: {
            CExString text;
            text.SetDouble(value.real, 7);
            params.AddTail(text);
            break;
        }
        case Kind::Text:
            params.AddTail("\"" + value.text + "\"");
            break;
        case Kind::Hex:
            params.AddTail(Quoted(value.text));
            break;
        case Kind::Time:
        case Kind::VarTime:
            // VarTime differs from Time in its mask only; as a written word both are the plain
            // time value.
            params.AddTail(TimeText(value.time));
            break;
        }
    }
    return 0;
}

} // namespace

// Returns 1 for an unknown name and leaves both outputs untouched. Either output may be null when
// it is not wanted; masks, if given, needs room for as many values as the row's count.
int CArticExpUtil::GetArgmentInfo(const qv::ByteString& name, int* count, int* masks)
{
    const Entry* e = Find(name);
    if (!e) return 1;
    if (count) *count = e->count;
    for (int i = 0; masks && i < e->count; ++i) masks[i] = e->masks[i];
    return 0;
}

int CArticExpUtil::GetEntryCount() { return static_cast<int>(Entries().size()); }

// Any index outside the table gives null, negative ones included. The row belongs to the registry
// and must not be freed.
const CArticExpUtil::Entry* CArticExpUtil::GetEntry(int index)
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return &Entries()[static_cast<std::size_t>(index)];
}

namespace {

// The rows by name in an open table: the class names share their "CArticExp" opening, so the
// length and the last sixteen bytes place a name, and a lookup compares one name or a few.
class NameIndex {
public:
    // Stores pointers to the rows and not copies, so the rows must outlive the index; the static
    // array from Entries() does.
    template <class Rows>
    explicit NameIndex(const Rows& rows)
    {
        // Keeps at least half the slots empty, which means at most 256 rows for 512 slots. Both
        // probing loops rely on this, since they stop only at a match or an empty slot.
        static_assert(std::tuple_size_v<Rows> * 2 <= kSlots);
        for (const CArticExpUtil::Entry& e : rows)
            if (!Find(e.name)) m_slots[Free(e.name)] = &e;  // the first row of a name wins
    }

    // Starts at the name's home slot and steps forward by one, going from slot 511 back to 0. Rows
    // are never taken out of the table, so the first empty slot proves the name is absent and its
    // null is the answer.
    const CArticExpUtil::Entry* Find(std::string_view name) const
    {
        for (std::size_t i = Home(name);; i = (i + 1) % kSlots) {
            const CArticExpUtil::Entry* e = m_slots[i];
            if (!e || e->name == name) return e;
        }
    }

private:
    static constexpr std::size_t kSlots = 512;

    // Computes the slot where the search for a name begins. For the 12 bytes of CArticExpDel, last
    // takes bytes 4 to 11 and before stays 0, because the name has fewer than 16 bytes. Names may
    // share a slot; the probing in Find() and Free() sorts them out.
    static std::size_t Home(std::string_view name)
    {
        std::uint64_t last = 0;
        std::uint64_t before = 0;
        const std::size_t n = std::min<std::size_t>(name.size(), sizeof last);
        // A name under 8 bytes fills only part of last and leaves the rest zero. The test skips
        // the copy for an empty name, whose data pointer may be null.
        if (n) std::memcpy(&last, name.data() + name.size() - n, n);
        if (name.size() >= 2 * sizeof before)
            std::memcpy(&before, name.data() + name.size() - 2 * sizeof before, sizeof before);
        // The multipliers are odd, so no two values of last or of before become equal by the
        // multiplication alone.
        const std::uint64_t h = (last * 0x9E3779B97F4A7C15ull) ^ (before * 0xC2B2AE3D27D4EB4Full) ^ name.size();
        // Only the low nine bits survive the modulo by 512, so the upper half is folded in first
        // to let it influence the slot.
        return static_cast<std::size_t>(h ^ (h >> 32)) % kSlots;
    }
    // Probes in the same order as Find(), which is what makes the stored row reachable later. The
    // constructor calls it only for a name that is not in the table yet.
    std::size_t Free(std::string_view name) const
    {
        std::size_t i = Home(name);
        while (m_slots[i]) i = (i + 1) % kSlots;
        return i;
    }

    std::array<const CArticExpUtil::Entry*, kSlots> m_slots{};
};

} // namespace

const CArticExpUtil::Entry* CArticExpUtil::Find(std::string_view name)
{
    // Entries() is evaluated before the index is built, so the index sees finished rows.
    static const NameIndex index(Entries());
    return index.Find(name);
}

// Appends the event's parameter words to params without clearing it first. A null event counts as
// success and adds nothing. When a list cannot be written, its code is returned and the words
// before it remain in params, so use params only after a 0.
int CArticExpUtil::GetEvntParam(CArticExpEvnt* evnt, qv::StringList& params)
{
    if (!evnt) return 0;
    const qv::ByteString name = evnt->GetClassName();
    const Entry* e = Find(name);
    if (!e || !e->desc) {
        SetRegistryError(qv::txt::kExpUtilParamUnknown, "GetEvntParam", name);
        return 1;
    }
    if (int r = GetDescribedParam(*e->desc, evnt, params)) {
        SetRegistryError(qv::txt::kExpUtilParamFailed, "GetEvntParam", name);
        return r;
    }
    return 0;
}

// Makes an object of the source's class through its description, assigns the source to it and then
// re-links it to wrk. The clone is handed to the caller and is not added to owner here; CopyExp()
// does that itself. A null src returns 0 and, like each failure, leaves out unwritten, so the
// caller should set its pointer to null beforehand.
int CArticExpUtil::CopyEvnt(CArticExpEvnt* src, CArticExpEvnt** out, CArticExpBlk* owner, std::uint32_t evntNo,
                            CArticWrk* wrk)
{
    if (!src) return 0;
    // The class name without a string copy per clone (GetClassName gives this name).
    const std::string_view name = src->GetRuntimeClassName();
    const Entry* e = Find(name);
    if (!e || !e->desc) {
        SetRegistryError(qv::txt::kExpUtilCopyUnknown, "CopyEvnt", qv::ByteString(name));
        return 1;
    }
    if (!out) return 1;
    CArticExpEvnt* clone = e->desc->make(owner, evntNo);
    if (!clone) return 1;
    e->desc->assign(*clone, *src);
    // Re-linking has to follow assign, which could otherwise overwrite the new links with the
    // source's. Without a model this step is skipped and the clone stays as make and assign left
    // it.
    if (wrk) {
        clone->ReLinkWrkBlk(wrk);
        clone->ReLinkWrkEvntList(wrk);
        if (HasSecondList(*e->desc)) clone->ReLinkWrkEvntList2(wrk);
    }
    *out = clone;
    return 0;
}

// Appends the same event pointers and makes no clones, so afterwards both lists refer to the same
// objects. What dst already holds stays in front, and null entries are dropped. A list is not
// copied onto itself, because the walk would keep meeting the entries it has just appended.
void CArticExpUtil::CopyEvntList(const qv::PtrList<CArticExpEvnt>* src, qv::PtrList<CArticExpEvnt>* dst)
{
    if (!src || !dst || src == dst) return;
    for (CArticExpEvnt* evnt : *src)
        if (evnt) dst->AddTail(evnt);
}

int CArticExpUtil::CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk) { return CopyExp(src, dst, wrk, false); }

// As CopyExp(), but the events IsTrace() recognises are left out.
int CArticExpUtil::CopyExpForCore(CArticExp* src, CArticExp* dst, CArticWrk* wrk)
{
    return CopyExp(src, dst, wrk, true);
}

int CArticExpUtil::CopyExp(CArticExp* src, CArticExp* dst, CArticWrk* wrk, bool skipTrace)
{
    // The same set on both sides is refused because the Clear() below would empty the source
    // before it is read.
    if (!src || !dst || !wrk || src == dst) return 1;
    // Runs before the source is checked for content, so copying an empty source returns 1 and
    // still leaves dst empty.
    dst->Clear();
    if (!src->GetTrkList() || src->GetCount() == 0) return 1;
    // Stays 1 until an event is cloned, so a source whose events are all skipped returns 1 even
    // though its tracks and blocks were made.
    int result = 1;
    CArticProgressCount progress;
    for (qv::Position tp = src->GetHeadPos(); tp;) {
        CArticExpTrk* srcTrk = src->GetNext(tp);
        if (!srcTrk) continue;
        const std::uint32_t trkNo = srcTrk->GetTrkNo();
        // Source tracks that share a number are merged. With tracks numbered 1, 2 and 1, the third
        // finds the first copy and its blocks go there.
        CArticExpTrk* trk = dst->Get(trkNo);
        if (!trk) {
            trk = new (std::nothrow) CArticExpTrk(dst, trkNo, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
            if (!trk) continue;
            // Once added, the track is reached through dst; if the list refuses it, it is still
            // owned here and must be deleted.
            if (!dst->AddTail(trk)) {
                delete trk;
                continue;
            }
            // Must come before the blocks are made, since each new block finds its model block
            // through this link.
            if (CArticWrkTrk* wrkTrk = wrk->Get(trkNo)) trk->SetWrkTrk(wrkTrk);
        }
        for (qv::Position bp = srcTrk->GetHeadPos(); bp;) {
            CArticExpBlk* srcBlk = srcTrk->GetNext(bp);
            if (!srcBlk) continue;
            const std::uint32_t blkNo = srcBlk->GetBlkNo();
            CArticExpBlk* blk = trk->Get(blkNo);
            // Blocks are merged by number within their track in the same way, so events from a
            // repeated block number follow those already copied.
            if (!blk) {
                blk = new (std::nothrow) CArticExpBlk(trk, blkNo);
                if (!blk) continue;
                if (!trk->AddTail(blk)) {
                    delete blk;
                    continue;
                }
                CArticWrkTrk* wrkTrk = trk->GetWrkTrk();
                // A track without a model track gives its blocks no model block either.
                if (CArticWrkBlk* wrkBlk = wrkTrk ? wrkTrk->Get(blkNo) : nullptr) blk->SetWrkBlk(wrkBlk);
            }
            for (qv::Position ep = srcBlk->GetHeadPos(); ep;) {
                CArticExpEvnt* evnt = srcBlk->GetNext(ep);
                progress.Step();
                // Progress has already been stepped at this point, so skipped events count towards
                // it too.
                if (!evnt || (skipTrace && IsTrace(evnt->GetRuntimeClassName()))) continue;
                CArticExpEvnt* clone = nullptr;
                result = CopyEvnt(evnt, &clone, blk, evnt->GetEvntNo(), wrk);
                if (result != 0) break;
                blk->AddTail(clone);
            }
        }
    }
    return result;
}

// Tells whether the links of exp are already those that CopyExp() would set up against wrk,
// without changing anything. Tracks and blocks must have unique numbers and point to the model
// objects with those numbers. A set without tracks passes.
bool CArticExpUtil::MapsAsCopied(CArticExp* exp, CArticWrk* wrk)
{
    if (!exp || !wrk) return false;
    for (qv::Position tp = exp->GetHeadPos(); tp;) {
        CArticExpTrk* trk = exp->GetNext(tp);
        if (!trk) return false;
        const std::uint32_t trkNo = trk->GetTrkNo();
        CArticWrkTrk* wrkTrk = wrk->Get(trkNo);
        // Get() returns one track per number, so of two tracks numbered 3 at least one fails the
        // first test. When the model has no such track, the link must be null as well.
        if (exp->Get(trkNo) != trk || trk->GetWrkTrk() != wrkTrk) return false;
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticExpBlk* blk = trk->GetNext(bp);
            if (!blk) return false;
            const std::uint32_t blkNo = blk->GetBlkNo();
            // The expected model block is worked out just as CopyExp() does it, including null
            // when the track has no model.
            if (trk->Get(blkNo) != blk || blk->GetWrkBlk() != (wrkTrk ? wrkTrk->Get(blkNo) : nullptr)) return false;
        }
    }
    return true;
}

// Adapts the set in place where CopyExpForCore() would build a second one. Trace events are
// destroyed, so pointers to them held elsewhere become invalid. Track and block links to the model
// are left alone; MapsAsCopied() is the test for those.
void CArticExpUtil::TakeForCore(CArticExp* exp)
{
    if (!exp) return;
    for (qv::Position tp = exp->GetHeadPos(); tp;) {
        CArticExpTrk* trk = exp->GetNext(tp);
        if (!trk) continue;
        trk->SetCh(CArticExpTrk::kNoCh);
        trk->SetPort(CArticExpTrk::kNoPort);
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticExpBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            for (qv::Position ep = blk->GetHeadPos(); ep;) {
                // GetNext() moves ep on, so the current position is saved for Remove(). By the
                // time the entry goes, ep already stands on the next one and the walk can
                // continue.
                const qv::Position at = ep;
                CArticExpEvnt* evnt = blk->GetNext(ep);
                if (!evnt) continue;
                if (IsTrace(evnt->GetRuntimeClassName())) {
                    blk->Remove(at);
                    delete evnt;
                    continue;
                }
                evnt->SetErrKind(0);
                evnt->SetError(0);
            }
        }
    }
}

// Reads through a cursor and then stores the unread rest back into args. This also happens when
// the result is 1, so a caller that needs the original text must keep a copy.
int CArticExpUtil::GetFileName(CExString& args, qv::ByteString& fileName)
{
    CExCursor cursor(args);
    const int result = GetFileName(cursor, fileName);
    cursor.StoreRest(args);
    return result;
}

int CArticExpUtil::GetFileName(CExCursor& args, qv::ByteString& fileName)
{
    static constexpr CExCursor::Delims kTextDelims{",(){}"};
    if (args.empty()) return 1;
    const std::string_view token = args.TokenMB(kTextDelims);
    // The name must be followed by a comma, so one that ends the text or stands before a closing
    // parenthesis gives 1 and fileName is not changed. The comma itself is only looked at and
    // remains in the cursor as the start of the rest.
    if (args.empty() || args.Front() != ',') return 1;
    fileName = GetQuotedText(token);
    return 0;
}

// Drops the double quotes wherever they stand in the token, not just at its ends, and keeps
// everything else, spaces included. A token without quotes comes back unchanged.
qv::ByteString CArticExpUtil::GetQuotedText(std::string_view token)
{
    qv::ByteString text;
    for (std::size_t i = 0; i < token.size(); ++i) {
        const auto byte = static_cast<unsigned char>(token[i]);
        if (byte == '"') continue;
        text += token[i];
        // A lead byte takes the byte after it, never one beyond the token; a half-width
        // katakana byte is a whole character, so a quote after it still closes the text.
        if (qv::Cp932::IsLeadByte(byte) && i + 1 < token.size()) text += token[++i];
    }
    return text;
}

// Returns null when the set, the track or the block does not exist. Negative numbers are not
// rejected: -1 is looked up as 4294967295.
CArticExpBlk* CArticExpUtil::GetExpBlk(CArticExp* exp, int trkNo, int blkNo)
{
    CArticExpTrk* trk = exp ? exp->Get(static_cast<std::uint32_t>(trkNo)) : nullptr;
    return trk ? trk->Get(static_cast<std::uint32_t>(blkNo)) : nullptr;
}
