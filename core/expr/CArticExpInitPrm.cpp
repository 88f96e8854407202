/*
 * Writes parameter-change messages, built from model, address and data texts, into blocks of the
 * intermediate model. One helper creates the event, has the texts turned into a message body and
 * inserts it, and its three-way result tells callers whether to stop, pass on a code or report bad
 * texts. The placed classes reach it through ConvPlaced, which finds the block and tick with the
 * base class's Placed. The "3" classes reach it once for each target note, at the note's start
 * plus an offset. The Xg classes run the same path with a fixed model text. The argument lists at
 * the end tie each class's accessors to its expression line.
 */
#include "expr/CArticExpInitPrm.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <memory>

namespace {

// The Xg constructors pass this as the model, which is why their expression lines carry only
// address and data.
constexpr const char* kXgModel = "4C";

// Constructors and text setters all go through here, so a null pointer is stored as an empty text.
qv::ByteString Text(const char* text) { return text ? qv::ByteString(text) : qv::ByteString(); }

// Keeps bad texts apart from a failed write: only kFailed comes with a code that a caller may
// return.
enum class Written { kDone, kMalformed, kFailed };

// Writes the parameter change built from the texts at t into blk, after the events there.
// kFailed (with *code) when the event cannot be made or inserted; kMalformed when the texts
// give no message (nothing written).
Written WriteParamChange(CArticWrkBlk* blk, std::int64_t t, const qv::ByteString& model, const qv::ByteString& adrs,
                         const qv::ByteString& data, int* code)
{
    CArticWrkEvnt* e = nullptr;
    // The code is 0 from here until just before the insertion, so after kMalformed it still reads
    // as success. Callers have to choose their own failure value for that case.
    if ((*code = CArticWrkUtil::CreateWrkEvnt(blk, &e)) != 0) return Written::kFailed;
    std::unique_ptr<std::uint8_t[]> body;
    std::uint8_t status = 0;
    const std::uint32_t length = CArticUtil::SetSysExParam(&body, &status, model, adrs, data);
    // The event exists before the texts are checked, so it must be deleted here, as no block owns
    // it yet. Deleting a null e is harmless, so one branch covers a missing event, a missing body
    // and a zero length.
    if (!e || !body || length == 0) {
        delete e;
        return Written::kMalformed;
    }
    e->SetStatus(status);
    e->SetTime(t, 1);
    e->SetGateTime(0);
    e->SetMeta(0, body.get(), length);
    *code = 1;
    // Insert only gives true or false, so the code was set to 1 beforehand to make a refused
    // insertion nonzero. Insert has then already deleted e, which is why there is no clean-up
    // here.
    return qv::init::Insert(blk, e) ? Written::kDone : Written::kFailed;
}

} // namespace

// ---- CArticExpInitPrm -------------------------------------------------------------------------

CArticExpInitPrm::CArticExpInitPrm(CArticExpBlk* owner, std::uint32_t evntNo, std::int64_t time, const char* model,
                                   const char* adrs, const char* data)
    : CArticExpInit(owner, evntNo, time), m_model(Text(model)), m_adrs(Text(adrs)), m_data(Text(data))
{
}

// The position form hands meas to the base, which selects event type 1; the three texts are stored
// the same way as in the tick form.
CArticExpInitPrm::CArticExpInitPrm(CArticExpBlk* owner, std::uint32_t evntNo, const CArticMeas& meas,
                                   const char* model, const char* adrs, const char* data)
    : CArticExpInit(owner, evntNo, meas), m_model(Text(model)), m_adrs(Text(adrs)), m_data(Text(data))
{
}

qv::ByteString CArticExpInitPrm::GetModelID() const { return m_model; }
qv::ByteString CArticExpInitPrm::GetPrmAdrs() const { return m_adrs; }
qv::ByteString CArticExpInitPrm::GetPrmData() const { return m_data; }
void CArticExpInitPrm::SetModelID(const char* text) { m_model = Text(text); }
void CArticExpInitPrm::SetPrmAdrs(const char* text) { m_adrs = Text(text); }
void CArticExpInitPrm::SetPrmData(const char* text) { m_data = Text(text); }

// Joins the stored texts as they are, so a report shows exactly what was rejected.
qv::ByteString CArticExpInitPrm::Texts() const { return m_model + " " + m_adrs + " " + m_data; }

// Common body of the placed conversions. Too late a tick counts as success with nothing written,
// and a failed write returns its code without a message. A missing target, a failed time
// conversion and malformed texts all end in the report below.
int CArticExpInitPrm::ConvPlaced()
{
    // Without an owner the result is 1 and no report is shown.
    if (!GetOwner()) return 1;
    CArticWrkBlk* blk = nullptr;
    CArticWrk* wrk = nullptr;
    std::int64_t t = 0;
    int code = 0;
    if (Placed(&blk, &wrk, &t)) {
        // Returns before any event is created, so nothing has to be undone.
        if (t >= qv::init::kLastTime) return 0;
        const Written w = WriteParamChange(blk, t, m_model, m_adrs, m_data, &code);
        if (w == Written::kDone) return 0;
        if (w == Written::kFailed) return code;
    }
    // The report takes its detail from Detail, which puts the missing-block text in front when a
    // numbered target cannot be found. Otherwise only the texts are shown.
    DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpInitEditInfoMsg, "ConvToWrk",
               Detail("\n          ", Texts()));
    return 1;
}

int CArticExpInitPrmChange::ConvToWrk() { return ConvPlaced(); }

// Numbers first, then the base's own arguments in their usual order. The numbers take effect
// later, when Placed asks for the target block.
CArticExpInitPrmChange2::CArticExpInitPrmChange2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo,
                                                 std::uint16_t blkNo, std::int64_t time, const char* model,
                                                 const char* adrs, const char* data)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, time, model, adrs, data)
{
}

CArticExpInitPrmChange2::CArticExpInitPrmChange2(CArticExpBlk* owner, std::uint32_t evntNo, std::uint16_t trkNo,
                                                 std::uint16_t blkNo, const CArticMeas& meas, const char* model,
                                                 const char* adrs, const char* data)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, meas, model, adrs, data)
{
}

// The model is fixed at construction, so the shared path needs no special case for these classes.
CArticExpInitPrmChangeXg::CArticExpInitPrmChangeXg(CArticExpBlk* owner, std::uint32_t evntNo, std::int64_t time,
                                                   const char* adrs, const char* data)
    : CArticExpInitPrm(owner, evntNo, time, kXgModel, adrs, data)
{
}

CArticExpInitPrmChangeXg::CArticExpInitPrmChangeXg(CArticExpBlk* owner, std::uint32_t evntNo,
                                                   const CArticMeas& meas, const char* adrs, const char* data)
    : CArticExpInitPrm(owner, evntNo, meas, kXgModel, adrs, data)
{
}

int CArticExpInitPrmChangeXg::ConvToWrk() { return ConvPlaced(); }

// No model is passed here, because the Xg base constructor adds it.
CArticExpInitPrmChangeXg2::CArticExpInitPrmChangeXg2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     std::uint16_t trkNo, std::uint16_t blkNo, std::int64_t time,
                                                     const char* adrs, const char* data)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, time, adrs, data)
{
}

CArticExpInitPrmChangeXg2::CArticExpInitPrmChangeXg2(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     std::uint16_t trkNo, std::uint16_t blkNo,
                                                     const CArticMeas& meas, const char* adrs, const char* data)
    : CArticExpInitNumbered(trkNo, blkNo, owner, evntNo, meas, adrs, data)
{
}

// ---- CArticExpInitPrmChange3 ------------------------------------------------------------------

CArticExpInitPrmChange3::CArticExpInitPrmChange3(CArticExpBlk* owner, std::uint32_t evntNo,
                                                 const EvntList* targets, std::int32_t time, const char* model,
                                                 const char* adrs, const char* data)
    : CArticExpArray(owner, evntNo, targets), m_time(time), m_model(Text(model)), m_adrs(Text(adrs)),
      m_data(Text(data))
{
}

std::int32_t CArticExpInitPrmChange3::GetTime() const { return m_time; }
qv::ByteString CArticExpInitPrmChange3::GetModelID() const { return m_model; }
qv::ByteString CArticExpInitPrmChange3::GetPrmAdrs() const { return m_adrs; }
qv::ByteString CArticExpInitPrmChange3::GetPrmData() const { return m_data; }
void CArticExpInitPrmChange3::SetTime(std::int32_t time) { m_time = time; }
void CArticExpInitPrmChange3::SetModelID(const char* text) { m_model = Text(text); }
void CArticExpInitPrmChange3::SetPrmAdrs(const char* text) { m_adrs = Text(text); }
void CArticExpInitPrmChange3::SetPrmData(const char* text) { m_data = Text(text); }

qv::ByteString CArticExpInitPrmChange3::Texts() const { return m_model + " " + m_adrs + " " + m_data; }

// Writes into the block that owns the note, not the expression's own block. A note at 480 with
// Time -30 gives 450, and one at 10 gives 0, since NoteTime stops there.
int CArticExpInitPrmChange3::CreInitPrmChange(CArticWrkEvnt* note)
{
    CArticWrkBlk* blk = note ? note->GetOwner() : nullptr;
    // A note outside a block, or a block without a model, fails before anything is created.
    if (!blk || !blk->GetWrk()) return 1;
    const std::int64_t t = qv::init::NoteTime(note, m_time);
    int code = 0;
    switch (WriteParamChange(blk, t, m_model, m_adrs, m_data, &code)) {
    case Written::kDone: return 0;
    case Written::kFailed: return code;
    // The code is still 0 for malformed texts, so this case leaves the switch to return 1.
    // Returning the code would make the bad line look converted.
    case Written::kMalformed: break;
    }
    return 1;
}

int CArticExpInitPrmChange3::ConvToWrk()
{
    // The lambda handles one note and returns its result; the texts are added to the report
    // detail, as they are the same for every target.
    return Targets().RunPerTarget(
        *this, qv::txt::kExpInitEditInfoMsg, [this](CArticWrkEvnt* e) { return CreInitPrmChange(e); },
        qv::txt::kExpDataDetail + Texts());
}

CArticExpInitPrmChangeXg3::CArticExpInitPrmChangeXg3(CArticExpBlk* owner, std::uint32_t evntNo,
                                                     const EvntList* targets, std::int32_t time, const char* adrs,
                                                     const char* data)
    : CArticExpInitPrmChange3(owner, evntNo, targets, time, kXgModel, adrs, data)
{
}

// Needs no model handling of its own, because the constructor has already stored the Xg model in
// the base.
int CArticExpInitPrmChangeXg3::CreInitPrmChangeXg(CArticWrkEvnt* note) { return CreInitPrmChange(note); }

// Repeats the base's loop so that each note goes through CreInitPrmChangeXg and the detail comes
// from this class's own Texts.
int CArticExpInitPrmChangeXg3::ConvToWrk()
{
    return Targets().RunPerTarget(
        *this, qv::txt::kExpInitEditInfoMsg, [this](CArticWrkEvnt* e) { return CreInitPrmChangeXg(e); },
        qv::txt::kExpDataDetail + Texts());
}

// Leaves the model out, so the report matches the arguments that the Xg line really has.
qv::ByteString CArticExpInitPrmChangeXg3::Texts() const { return GetPrmAdrs() + " " + GetPrmData(); }

// ---- Line descriptions ----------------------------------------------------------------------
// Each class's arguments in line order; the loader, the expression line, the registry row and
// the cloner of the class follow from them.

namespace descInitPrmChange {
using C = CArticExpInitPrmChange;
using namespace qv::desc;
// The order here is the order on the line, so moving an entry changes which lines can be read.
// Data comes last and carries the Read::Last rule.
constexpr auto kArgs = Args(Time<&C::GetTimeArg, &C::SetTimeArg>(Read::Comma, Skip::BuildNothing),
                            Hex<&C::GetModelID, &C::SetModelID>(2),
                            Hex<&C::GetPrmAdrs, &C::SetPrmAdrs>(6),
                            Hex<&C::GetPrmData, &C::SetPrmData>(0, Read::Last));
} // namespace descInitPrmChange
const qv::desc::ExpDesc CArticExpInitPrmChange::kDesc =
    qv::desc::Describe<CArticExpInitPrmChange>(descInitPrmChange::kArgs);

namespace descInitPrmChange2 {
using C = CArticExpInitPrmChange2;
using namespace qv::desc;
// Puts track and block number in front of the unnumbered class's whole list. A change to that list
// therefore changes this line too.
constexpr auto kArgs = Args(C::NumberArgs(), descInitPrmChange::kArgs);
} // namespace descInitPrmChange2
const qv::desc::ExpDesc CArticExpInitPrmChange2::kDesc =
    qv::desc::Describe<CArticExpInitPrmChange2>(descInitPrmChange2::kArgs);

namespace descInitPrmChange3 {
using C = CArticExpInitPrmChange3;
using namespace qv::desc;
// Time is a plain signed field here, not a time value, because it is an offset from each target
// note and has no measure form.
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetTime, &C::SetTime>(),
                            Hex<&C::GetModelID, &C::SetModelID>(2),
                            Hex<&C::GetPrmAdrs, &C::SetPrmAdrs>(6),
                            Hex<&C::GetPrmData, &C::SetPrmData>(0, Read::Last));
} // namespace descInitPrmChange3
const qv::desc::ExpDesc CArticExpInitPrmChange3::kDesc =
    qv::desc::Describe<CArticExpInitPrmChange3>(descInitPrmChange3::kArgs);

namespace descInitPrmChangeXg {
using C = CArticExpInitPrmChangeXg;
using namespace qv::desc;
// Same as the general list without the model entry, which the constructor supplies.
constexpr auto kArgs = Args(Time<&C::GetTimeArg, &C::SetTimeArg>(Read::Comma, Skip::BuildNothing),
                            Hex<&C::GetPrmAdrs, &C::SetPrmAdrs>(6),
                            Hex<&C::GetPrmData, &C::SetPrmData>(0, Read::Last));
} // namespace descInitPrmChangeXg
const qv::desc::ExpDesc CArticExpInitPrmChangeXg::kDesc =
    qv::desc::Describe<CArticExpInitPrmChangeXg>(descInitPrmChangeXg::kArgs);

namespace descInitPrmChangeXg2 {
using C = CArticExpInitPrmChangeXg2;
using namespace qv::desc;
// Built from the unnumbered Xg list, so the two must keep sharing everything after the numbers.
constexpr auto kArgs = Args(C::NumberArgs(), descInitPrmChangeXg::kArgs);
} // namespace descInitPrmChangeXg2
const qv::desc::ExpDesc CArticExpInitPrmChangeXg2::kDesc =
    qv::desc::Describe<CArticExpInitPrmChangeXg2>(descInitPrmChangeXg2::kArgs);

namespace descInitPrmChangeXg3 {
using C = CArticExpInitPrmChangeXg3;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(),
                            Field<&C::GetTime, &C::SetTime>(),
                            Hex<&C::GetPrmAdrs, &C::SetPrmAdrs>(6),
                            Hex<&C::GetPrmData, &C::SetPrmData>(0, Read::Last));
} // namespace descInitPrmChangeXg3
const qv::desc::ExpDesc CArticExpInitPrmChangeXg3::kDesc =
    qv::desc::Describe<CArticExpInitPrmChangeXg3>(descInitPrmChangeXg3::kArgs);
