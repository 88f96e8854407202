/*
 * Doubles target notes into further blocks of the intermediate model. A run finds or makes a layer
 * block, puts a voice record there when the voice in force differs, and then writes new notes or
 * moves existing ones in. CArticExpLayer holds these shared steps, and its subclasses choose the
 * block, the voice and the notes. Layer blocks are registered in the part assignment, so later
 * targets reach the block an earlier one made. A nonzero result from writing the notes passes
 * through ReportNoteAdd, which turns it into a message.
 */
#include "expr/CArticExpLayer.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExpInit.h"
#include "work/CArticPasn.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTime.h"

namespace {

constexpr std::uint8_t kNoteOn = 0x90;
// Status of a voice record. WriteVoice stores MSB, LSB and program in its three posts, in that
// order.
constexpr std::uint8_t kVoice = 0x30;

// Compares the whole status byte, so 0x91 does not count as a note-on here.
bool IsNoteOn(const CArticWrkEvnt* e) { return e->GetStatus() == kNoteOn; }

} // namespace

// ---- CArticExpLayer -------------------------------------------------------------------------

CArticExpLayer::CArticExpLayer(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
    // LayerWrkBlk and CArticExpLayerBow1::ConvToWrk refuse to work unless this value is above 1.
    SetTgNeed(2);
}

namespace {

// The part-assignment data of the expression's assignment that holds blk; null when missing.
CArticPasnData* DataOf(const CArticExpEvnt& evnt, const CArticWrkBlk* blk)
{
    // The expression's own data serves only to reach the assignment. The lookup then goes by blk,
    // so a target in another part's block gets that part's data, not the expression's.
    CArticPasnData* own = evnt.GetPasnData();
    CArticPasn* pasn = own ? own->GetOwner() : nullptr;
    return pasn && blk ? pasn->Get(blk) : nullptr;
}

} // namespace

CArticWrkBlk* CArticExpLayer::GetMidWrkBlk2(CArticWrkBlk* blk, std::uint32_t index) const
{
    CArticPasnData* data = DataOf(*this, blk);
    return data ? data->Get(index) : nullptr;
}

CArticWrkBlk* CArticExpLayer::NewMidWrkBlk2(std::uint32_t index, std::uint8_t blkType, CArticWrkBlk* blk)
{
    // Without data to register it in, no track is made.
    CArticPasnData* data = DataOf(*this, blk);
    CArticWrk* wrk = data ? blk->GetWrk() : nullptr;
    CArticWrkTrk* trk = wrk ? wrk->NewTrk(blkType) : nullptr;
    CArticWrkBlk* made = trk ? trk->NewBlk() : nullptr;
    // A block that could not be registered is not handed out, because a later GetMidWrkBlk2 would
    // not find it again.
    if (made && !data->Set(index, made)) return nullptr;
    return made;
}

void CArticExpLayer::SetMidWrkBlk2(CArticWrkBlk* blk, std::uint32_t index, CArticWrkBlk* blk2)
{
    if (CArticPasnData* data = DataOf(*this, blk)) data->Set(index, blk2);
}

bool CArticExpLayer::IsUsable(CArticWrkEvnt* e) const
{
    return CArticExpTargetList::Usable(CArticExpTargetList::ModelOf(*this), e);
}

int CArticExpLayer::LayerWrkBlk(std::uint8_t type, std::uint8_t layer, CArticWrkEvnt* note, CArticWrk** wrk,
                                CArticWrkBlk** blk, CArticWrkBlk** layerBlk)
{
    using namespace qv::txt;
    *wrk = nullptr;
    *blk = nullptr;
    *layerBlk = nullptr;
    // A missing note, a note without a block and a TgNeed below 2 all leave own null, so they
    // share one report.
    CArticWrkBlk* own = note && GetTgNeed() > 1 ? note->GetOwner() : nullptr;
    if (!own) {
        DispErrMsg(kWrkUtilEditStage1Title, kExpLayerNoteAddMsg, "GetLayerWrkBlk", "");
        return 1;
    }
    const qv::ByteString name = own->GetBlkName();
    // Only bit 0 counts: types 0 and 2 select a layer per note block, types 1 and 3 a shared one.
    const bool shared = (type & 1) != 0;
    CArticWrkBlk* found = nullptr;
    if (!shared) {
        // The offset keeps layers away from index 0. The sum is unsigned int, so layer 255 gives
        // index 256 and does not wrap.
        const std::uint32_t index = layer + 1u;
        found = GetMidWrkBlk2(own, index);
        if (!found) {
            found = NewMidWrkBlk2(index, 0, own);
            // For a note block named "Vn", layer 0 becomes "Vn-L1". The shared name below uses the
            // layer number without the offset, so shared layer 0 is "L0".
            if (found) found->SetBlkName(name + qv::Format("-L%u", index));
        }
    } else if (GetPasnData()) {
        // Without a part assignment a shared block could not be found again: none is made.
        found = GetMidCommonWrkBlk(layer);
        if (!found) {
            found = NewMidCommonWrkBlk(layer, 0, own);
            if (found) found->SetBlkName(qv::Format("L%u", static_cast<unsigned>(layer)));
        } else {
            // This runs for each further target as well, so it is called again with a note block
            // that has already joined.
            EntryMidCommonWrkBlk(layer, own);
        }
    }
    CArticWrk* model = own->GetWrk();
    // The outputs are filled only past this check. CreLayerBow2 and WriteLayerNote rely on that:
    // they ignore the return value and test the pointers for null.
    if (!found || !model) {
        DispErrMsg(kWrkUtilEditStage1Title, kExpLayerNoPartMsg, "GetLayerWrkBlk",
                   qv::ByteString(kExpLayerTypeLabel) + (shared ? "1" : "0") + "  " + kExpLayerNoLabel +
                       qv::Format("%u", static_cast<unsigned>(layer)));
        return 1;
    }
    *wrk = model;
    *blk = own;
    *layerBlk = found;
    return 0;
}

int CArticExpLayer::WriteVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* layerBlk, std::uint8_t msb,
                               std::uint8_t lsb, std::uint8_t program)
{
    if (!wrk || !layerBlk) return 1;
    std::uint8_t has[3] = {0, 0, 0};
    CArticWrkUtil::GetVoice(layerBlk, t, &has[0], &has[1], &has[2]);
    // This keeps records from piling up: once one target has set the voice, further targets with
    // the same voice add notes only.
    if (has[0] == msb && has[1] == lsb && has[2] == program) return 0;
    CArticWrkEvnt* e = nullptr;
    if (const int r = CArticWrkUtil::CreateWrkEvnt(wrk, layerBlk, &e)) return r;
    // Success without an event counts as done, with no record written.
    if (!e) return 0;
    e->SetStatus(kVoice);
    // The record goes ahead of the note so that the voice is set when the note starts: t = 480
    // gives 475. For t below 5 it is held at 0, so at t = 0 both share one tick.
    e->SetTime(t >= 5 ? t - 5 : 0, 1);
    e->SetPost1(msb);
    e->SetPost2(lsb);
    e->SetPost3(program);
    // The record must be in the block before it is registered as the voice condition; if the
    // insertion fails, nothing is registered.
    if (!qv::init::Insert(layerBlk, e)) return 1;
    return layerBlk->SetCondPos(e);
}

int CArticExpLayer::CopyVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk)
{
    if (!wrk || !blk || !layerBlk) return 1;
    std::uint8_t voice[3] = {0, 0, 0};
    // The voice is read at t itself, although the record it leads to is placed up to 5 ticks
    // earlier.
    CArticWrkUtil::GetVoice(blk, t, &voice[0], &voice[1], &voice[2]);
    return WriteVoice(wrk, t, layerBlk, voice[0], voice[1], voice[2]);
}

int CArticExpLayer::ReStrike(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkBlk* layerBlk, CArticWrkEvnt* note,
                             std::uint16_t devSize)
{
    if (!wrk || !blk || !layerBlk || !note || devSize == 0) return 1;
    const std::int64_t s = note->GetTime();
    const auto gate = static_cast<std::uint32_t>(note->GetGateTime());
    // A gate of 1000 with devSize 480 gives n = 2 and rest = 40: strokes at s and s + 480 of 480
    // ticks, then one at s + 960 of 40. A gate of 100 gives n = 0 and a single stroke of 100. A
    // gate of 0 gives no stroke and still returns 0.
    const std::uint32_t n = gate / devSize;
    const std::uint32_t rest = gate % devSize;
    // The voice comes before the strokes, and a failure here means that no stroke is written.
    if (const int r = CopyVoice(wrk, s, blk, layerBlk)) return r;
    const std::uint8_t key = note->GetPost1();
    const std::uint8_t velo = note->GetPost2();
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::int64_t at = WrkTime::Add(s, std::int64_t{i} * devSize);
        // A failure stops the loop, but the strokes written before it stay in the layer block.
        if (const int r = CArticWrkUtil::CreNoteTime(wrk, layerBlk, at, key, velo, devSize)) return r;
    }
    if (rest == 0) return 0;
    return CArticWrkUtil::CreNoteTime(wrk, layerBlk, WrkTime::Add(s, std::int64_t{n} * devSize), key, velo, rest);
}

// Hands result back unchanged, so a ConvToWrk can report and return in one expression. If
// LayerWrkBlk has already reported a missing block and no note was written, this message comes in
// addition.
int CArticExpLayer::ReportNoteAdd(int result)
{
    if (result != 0) DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpLayerNoteAddMsg, "ConvToWrk", "");
    return result;
}

// ---- CArticExpLayerBow1 ---------------------------------------------------------------------

CArticExpLayerBow1::CArticExpLayerBow1(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::uint16_t devSize)
    : CArticExpLayer(owner, evntNo, targets), m_type(type), m_devSize(devSize)
{
}

std::uint8_t CArticExpLayerBow1::GetType() const { return m_type; }
std::uint16_t CArticExpLayerBow1::GetDevSize() const { return m_devSize; }
void CArticExpLayerBow1::SetType(std::uint8_t type) { m_type = type; }
void CArticExpLayerBow1::SetDevSize(std::uint16_t devSize) { m_devSize = devSize; }

// ReStrike copies the voice through the static CopyVoice, not through this method, so overriding
// it does not change what re-striking writes.
int CArticExpLayerBow1::CreVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk)
{
    return CopyVoice(wrk, t, blk, layerBlk);
}

int CArticExpLayerBow1::CreLayerBow1(CArticWrk* wrk, CArticWrkBlk* blk, CArticWrkBlk* layerBlk)
{
    const EvntList* list = GetWrkEvntList();
    if (!wrk || !layerBlk || !list || list->IsEmpty()) return 1;
    int result = 1;
    for (CArticWrkEvnt* e : *list) {
        // IsUsable has to come first, because IsNoteOn reads the event and the list may still name
        // one that the model has dropped. A skipped target leaves result alone, so a controller
        // after a struck note does not spoil the 0.
        if (!IsUsable(e) || !IsNoteOn(e)) continue;
        result = ReStrike(wrk, blk, layerBlk, e, m_devSize);
        if (result != 0) return result;
    }
    return result;
}

int CArticExpLayerBow1::ConvToWrk()
{
    // Refused before the layer track is made: strokes of 0 ticks have no count.
    if (m_devSize == 0 || !GetWrkEvntList() || GetTgNeed() <= 1) return ReportNoteAdd(1);
    CArticWrkBlk* blk = GetMidWrkBlk(0);
    CArticWrkBlk* layerBlk = GetMidWrkBlk(1);
    // A new block needs part block 0 as its source, while an existing block 1 is reused. If block
    // 1 exists without block 0, the run goes on with a null blk, and ReStrike answers 1 for the
    // first note-on.
    if (blk && !layerBlk) layerBlk = NewMidWrkBlk(1, 0, blk);
    if (!layerBlk) {
        DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpLayerNoPartMsg, "ConvToWrk",
                   qv::ByteString(qv::txt::kExpLayerPasnLabel) + "1");
        return 1;
    }
    CArticWrk* wrk = layerBlk->GetWrk();
    return ReportNoteAdd(wrk ? CreLayerBow1(wrk, blk, layerBlk) : 1);
}

// ---- CArticExpLayerBow2 ---------------------------------------------------------------------

CArticExpLayerBow2::CArticExpLayerBow2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                       std::uint8_t type, std::uint8_t layer, std::uint16_t devSize)
    : CArticExpLayer(owner, evntNo, targets), m_type(type), m_layer(layer), m_devSize(devSize)
{
}

std::uint8_t CArticExpLayerBow2::GetType() const { return m_type; }
std::uint8_t CArticExpLayerBow2::GetLayer() const { return m_layer; }
std::uint16_t CArticExpLayerBow2::GetDevSize() const { return m_devSize; }
void CArticExpLayerBow2::SetType(std::uint8_t type) { m_type = type; }
void CArticExpLayerBow2::SetLayer(std::uint8_t layer) { m_layer = layer; }
void CArticExpLayerBow2::SetDevSize(std::uint16_t devSize) { m_devSize = devSize; }

int CArticExpLayerBow2::GetLayerWrkBlk(CArticWrkEvnt* note, CArticWrk** wrk, CArticWrkBlk** blk,
                                       CArticWrkBlk** layerBlk)
{
    return LayerWrkBlk(m_type, m_layer, note, wrk, blk, layerBlk);
}

int CArticExpLayerBow2::CreVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk)
{
    return CopyVoice(wrk, t, blk, layerBlk);
}

int CArticExpLayerBow2::CreLayerBow2()
{
    const EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) return 1;
    int result = 1;
    for (CArticWrkEvnt* e : *list) {
        if (!IsUsable(e)) continue;
        CArticWrk* wrk = nullptr;
        CArticWrkBlk* blk = nullptr;
        CArticWrkBlk* layerBlk = nullptr;
        // Looked up anew for each target, so notes from different blocks can go to different layer
        // blocks within one run.
        GetLayerWrkBlk(e, &wrk, &blk, &layerBlk);
        if (!wrk || !blk || !layerBlk || !IsNoteOn(e)) continue;
        result = ReStrike(wrk, blk, layerBlk, e, m_devSize);
        if (result != 0) return result;
    }
    return result;
}

int CArticExpLayerBow2::ConvToWrk()
{
    // Refused before any layer block is made.
    if (m_devSize == 0 || !GetWrkEvntList()) return ReportNoteAdd(1);
    // TgNeed is not tested here as it is in CArticExpLayerBow1; LayerWrkBlk checks it for each
    // target.
    return ReportNoteAdd(CreLayerBow2());
}

// ---- CArticExpLayerNote1 --------------------------------------------------------------------

CArticExpLayerNote1::CArticExpLayerNote1(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                         std::uint8_t type, std::uint8_t layer, std::int32_t time, std::uint32_t dur,
                                         std::uint8_t key, std::uint8_t velo, std::uint8_t bSelMsb,
                                         std::uint8_t bSelLsb, std::uint8_t proNo)
    : CArticExpLayer(owner, evntNo, targets), m_type(type), m_layer(layer), m_time(time), m_dur(dur), m_key(key),
      m_velo(velo), m_bSelMsb(bSelMsb), m_bSelLsb(bSelLsb), m_proNo(proNo)
{
}

std::uint8_t CArticExpLayerNote1::GetType() const { return m_type; }
std::uint8_t CArticExpLayerNote1::GetLayer() const { return m_layer; }
std::int32_t CArticExpLayerNote1::GetTime() const { return m_time; }
std::uint32_t CArticExpLayerNote1::GetDur() const { return m_dur; }
std::uint8_t CArticExpLayerNote1::GetKey() const { return m_key; }
std::uint8_t CArticExpLayerNote1::GetVelo() const { return m_velo; }
std::uint8_t CArticExpLayerNote1::GetBSelMSB() const { return m_bSelMsb; }
std::uint8_t CArticExpLayerNote1::GetBSelLSB() const { return m_bSelLsb; }
std::uint8_t CArticExpLayerNote1::GetProNo() const { return m_proNo; }
void CArticExpLayerNote1::SetType(std::uint8_t type) { m_type = type; }
void CArticExpLayerNote1::SetLayer(std::uint8_t layer) { m_layer = layer; }
void CArticExpLayerNote1::SetTime(std::int32_t time) { m_time = time; }
void CArticExpLayerNote1::SetDur(std::uint32_t dur) { m_dur = dur; }
void CArticExpLayerNote1::SetKey(std::uint8_t key) { m_key = key; }
void CArticExpLayerNote1::SetVelo(std::uint8_t velo) { m_velo = velo; }
void CArticExpLayerNote1::SetBSelMSB(std::uint8_t msb) { m_bSelMsb = msb; }
void CArticExpLayerNote1::SetBSelLSB(std::uint8_t lsb) { m_bSelLsb = lsb; }
void CArticExpLayerNote1::SetProNo(std::uint8_t proNo) { m_proNo = proNo; }

int CArticExpLayerNote1::GetLayerWrkBlk(CArticWrkEvnt* note, CArticWrk** wrk, CArticWrkBlk** blk,
                                        CArticWrkBlk** layerBlk)
{
    return LayerWrkBlk(m_type, m_layer, note, wrk, blk, layerBlk);
}

int CArticExpLayerNote1::CreVoice(CArticWrk* wrk, std::int64_t t, CArticWrkBlk* blk, CArticWrkBlk* layerBlk)
{
    // blk is only required to be present. The voice comes from this expression's own fields, not
    // from the note's block.
    if (!blk) return 1;
    return WriteVoice(wrk, t, layerBlk, m_bSelMsb, m_bSelLsb, m_proNo);
}

// A skip and a real failure can both return 1, so callers can tell them apart only by *skipped. It
// is true until the target has passed every check and false from then on.
int CArticExpLayerNote1::WriteLayerNote(CArticWrkEvnt* target, CArticWrkEvnt* pair, bool* skipped)
{
    *skipped = true;
    if (!IsUsable(target)) return 1;
    CArticWrk* wrk = nullptr;
    CArticWrkBlk* blk = nullptr;
    CArticWrkBlk* layerBlk = nullptr;
    GetLayerWrkBlk(target, &wrk, &blk, &layerBlk);
    // A paired event is followed only while the layer's model still registers it.
    if (!wrk || !blk || !layerBlk || !IsNoteOn(target) || (pair && !wrk->IsEvntPos(pair))) return 1;
    *skipped = false;
    // Voice and note share this start time, so the record precedes the layer note and not the
    // target: a target at 480 with Time 120 gives a note at 600 and a record at 595.
    const std::int64_t t = qv::init::NoteTime(target, m_time);
    if (const int r = CreVoice(wrk, t, blk, layerBlk)) return r;
    // A given event is edited in place of creating one, with the same time, key, velocity and
    // duration. Widening m_dur to 64 bits keeps its full unsigned range positive.
    if (pair) return CArticWrkUtil::EditNoteTime(wrk, layerBlk, pair, t, m_key, m_velo, std::int64_t{m_dur});
    return CArticWrkUtil::CreNoteTime(wrk, layerBlk, t, m_key, m_velo, std::int64_t{m_dur});
}

int CArticExpLayerNote1::CreLayerNote1()
{
    const EvntList* list = GetWrkEvntList();
    if (!list) return 1;
    int result = 1;
    for (CArticWrkEvnt* e : *list) {
        bool skipped = true;
        result = WriteLayerNote(e, nullptr, &skipped);
        // A skip leaves 1 in result and the next target overwrites it. A controller followed by a
        // note therefore gives 0, and a note followed by a controller gives 1. An empty list keeps
        // the initial 1.
        if (result != 0 && !skipped) return result;
    }
    return result;
}

int CArticExpLayerNote1::ConvToWrk() { return ReportNoteAdd(GetWrkEvntList() ? CreLayerNote1() : 1); }

// ---- CArticExpLayerNote2 --------------------------------------------------------------------

CArticExpLayerNote2::CArticExpLayerNote2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                         std::uint8_t type, std::uint8_t layer, std::int32_t time, std::uint32_t dur,
                                         std::uint8_t key, std::uint8_t velo, std::uint8_t bSelMsb,
                                         std::uint8_t bSelLsb, std::uint8_t proNo, const EvntList* newEvnts)
    : CArticExpLayerNote1(owner, evntNo, targets, type, layer, time, dur, key, velo, bSelMsb, bSelLsb, proNo),
      m_newEvnts(newEvnts)
{
}

// DeleteEvntList2 is virtual, but a call from this destructor runs this class's version, even if a
// derived class overrides it.
CArticExpLayerNote2::~CArticExpLayerNote2() { DeleteEvntList2(); }

int CArticExpLayerNote2::ReLinkWrkEvntList2(CArticWrk* wrk)
{
    EvntList* list = m_newEvnts.Get();
    if (!wrk || !list) return 1;
    EvntList old;
    // After the swap, old holds the former entries and the member list is empty, ready to be
    // filled from old. The list object stays the same one, so pointers from GetWrkEvntList2 still
    // lead to the current list.
    old.Swap(*list);
    CArticWrkUtil::ReLinkEvntList2(wrk, &old, list);
    return 0;
}

int CArticExpLayerNote2::GetWrkEvntList2(EvntList** out) const
{
    // Hands out the held list itself, not a copy, so changes made through *out change this
    // expression.
    if (out) *out = m_newEvnts.Get();
    return 1;
}

CArticExpLayerNote2::EvntList* CArticExpLayerNote2::GetWrkEvntList2() const { return m_newEvnts.Get(); }
void CArticExpLayerNote2::SetWrkEvntList2(std::unique_ptr<EvntList> list) { m_newEvnts.Set(std::move(list)); }
void CArticExpLayerNote2::ClearEvntList2() { m_newEvnts.Clear(); }
void CArticExpLayerNote2::CopyEvntList2(const EvntList* list) { m_newEvnts.Copy(list); }
void CArticExpLayerNote2::DeleteEvntList2() { m_newEvnts.Delete(); }

int CArticExpLayerNote2::CreLayerNote2()
{
    const EvntList* targets = GetWrkEvntList();
    const EvntList* pairs = GetWrkEvntList2();
    // An empty second list passes this test; the loop then does nothing and result stays 1.
    if (!targets || !pairs || targets->IsEmpty()) return 1;
    int result = 1;
    auto pair = pairs->begin();
    // Both lists advance together, also over skipped pairs, so positions keep matching. With three
    // targets and two new events, the third target is left alone.
    for (auto target = targets->begin(); target != targets->end() && pair != pairs->end(); ++target, ++pair) {
        bool skipped = true;
        // A null entry must not reach WriteLayerNote, which takes a null pair as a request for a
        // new note. It counts as a skip instead: result is 1, skipped stays true and the walk goes
        // on.
        result = *pair ? WriteLayerNote(*target, *pair, &skipped) : 1;
        if (result != 0 && !skipped) return result;
    }
    return result;
}

int CArticExpLayerNote2::ConvToWrk() { return ReportNoteAdd(GetWrkEvntList() ? CreLayerNote2() : 1); }

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

// The layer note's fields from Type to BSelLSB, each under the comma rule.
namespace descLayerNote {
using C = CArticExpLayerNote1;
using namespace qv::desc;
// ProNo is left out because its place differs: it ends the line of CArticExpLayerNote1, but the
// second list follows it in CArticExpLayerNote2. Both classes therefore add it themselves. The
// order here is the order in the line, so moving an entry changes the format of both.
constexpr auto kLayerNoteFields = Args(Field<&C::GetType, &C::SetType>(),
                                      Field<&C::GetLayer, &C::SetLayer>(),
                                      Field<&C::GetTime, &C::SetTime>(),
                                      Field<&C::GetDur, &C::SetDur>(),
                                      Field<&C::GetKey, &C::SetKey>(),
                                      Field<&C::GetVelo, &C::SetVelo>(),
                                      Field<&C::GetBSelMSB, &C::SetBSelMSB>(),
                                      Field<&C::GetBSelLSB, &C::SetBSelLSB>());
} // namespace descLayerNote

namespace descLayerBow1 {
using C = CArticExpLayerBow1;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetType, &C::SetType>(),
                            Field<&C::GetDevSize, &C::SetDevSize>(Read::Last));
} // namespace descLayerBow1
const qv::desc::ExpDesc CArticExpLayerBow1::kDesc = qv::desc::Describe<CArticExpLayerBow1>(descLayerBow1::kArgs);

namespace descLayerBow2 {
using C = CArticExpLayerBow2;
using namespace qv::desc;
// Layer stands between Type and DevSize, so these arguments do not line up with those of
// CArticExpLayerBow1, where DevSize follows Type directly.
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetType, &C::SetType>(),
                            Field<&C::GetLayer, &C::SetLayer>(),
                            Field<&C::GetDevSize, &C::SetDevSize>(Read::Last));
} // namespace descLayerBow2
const qv::desc::ExpDesc CArticExpLayerBow2::kDesc = qv::desc::Describe<CArticExpLayerBow2>(descLayerBow2::kArgs);

namespace descLayerNote1 {
using C = CArticExpLayerNote1;
using namespace qv::desc;
using descLayerNote::kLayerNoteFields;
constexpr auto kArgs = Args(Targets(), kLayerNoteFields, Field<&C::GetProNo, &C::SetProNo>(Read::Last));
} // namespace descLayerNote1
const qv::desc::ExpDesc CArticExpLayerNote1::kDesc = qv::desc::Describe<CArticExpLayerNote1>(descLayerNote1::kArgs);

namespace descLayerNote2 {
using C = CArticExpLayerNote2;
using namespace qv::desc;
using descLayerNote::kLayerNoteFields;
// The shared group names accessors of CArticExpLayerNote1, which this class inherits. ProNo lacks
// Read::Last here because the list of new events comes after it.
constexpr auto kArgs = Args(Targets(),
                            kLayerNoteFields,
                            Field<&C::GetProNo, &C::SetProNo>(),
                            List<C, &C::GetWrkEvntList2, &C::CopyEvntList2>(Kind::NewEvnts));
} // namespace descLayerNote2
const qv::desc::ExpDesc CArticExpLayerNote2::kDesc = qv::desc::Describe<CArticExpLayerNote2>(descLayerNote2::kArgs);
