/*
 * Moves the pitch of listed notes up or down in place. ConvToWrk walks the list once; for each
 * note-on it stores the clamped key, has the editing toolkit write that key along the joined
 * notes, and adds the shift to the source note. GetWrkBlk is asked once before the loop, so the
 * model it leads to serves the key walks of the whole list.
 */
#include "expr/CArticExpKey.h"

#include "base/ByteString.h"
#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>

// ---- CArticExpKey ---------------------------------------------------------------------------

CArticExpKey::CArticExpKey(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets)
    : CArticExpTargetEvnt(owner, evntNo, targets)
{
}

CArticWrkBlk* CArticExpKey::GetWrkBlk() const
{
    const EvntList* list = GetWrkEvntList();
    if (!list || list->IsEmpty()) return nullptr;
    return Targets().FirstRegisteredBlk(GetMidWrk());
}

// ---- CArticExpKeySft ------------------------------------------------------------------------

CArticExpKeySft::CArticExpKeySft(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets,
                                 std::int8_t shift)
    : CArticExpKey(owner, evntNo, targets), m_shift(shift)
{
}

std::int8_t CArticExpKeySft::GetShift() const { return m_shift; }
void CArticExpKeySft::SetShift(std::int8_t shift) { m_shift = shift; }

int CArticExpKeySft::SetKeyHead(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key)
{
    return CArticWrkUtil::SetKeyHead(wrk, e, key);
}

int CArticExpKeySft::SetKeyTail(CArticWrk* wrk, CArticWrkEvnt* e, std::uint8_t key)
{
    return CArticWrkUtil::SetKeyTail(wrk, e, key);
}

int CArticExpKeySft::ConvToWrk()
{
    // Tested before the list, so a shift of 0 gives 0 even when there is no list.
    if (m_shift == 0) return 0;
    const EvntList* list = GetWrkEvntList();
    if (!list) return 1;
    CArticWrk* model = CArticExpTargetList::ModelOf(*this);
    // The model of the key walks; without part-assignment block 0 they get none and change
    // nothing.
    CArticWrkBlk* blk = GetWrkBlk();
    CArticWrk* groups = blk ? blk->GetWrk() : nullptr;
    int result = 0;
    for (CArticWrkEvnt* e : *list) {
        // An entry the model no longer holds is passed over like a null one.
        if (!CArticExpTargetList::Usable(model, e)) continue;
        // The mask drops the low four bits, so 0x93 passes as well as 0x90.
        if ((e->GetStatus() & 0xF0) != 0x90) {
            DispErrMsg(qv::txt::kWrkUtilEditStage1Title, qv::txt::kExpKeyNotNoteMsg, "ConvToWrk",
                       qv::txt::kExpKeyNoteLabel + qv::Format("%lu", static_cast<unsigned long>(e->GetEvntNo())));
            result = 1;
            continue;
        }
        // The sum is an int and is clamped before the cast, so it cannot wrap: 126 + 5 = 131
        // becomes 127, and 3 - 12 = -9 becomes 0.
        const auto key = static_cast<std::uint8_t>(std::clamp(e->GetPost1() + m_shift, 0, 127));
        e->SetPost1(key);
        SetKeyTail(groups, e, key);
        SetKeyHead(groups, e, key);
        // The source takes the whole shift, not the distance the clamped key really moved: key 126
        // with shift 5 rises by 1, yet the source is given 5.
        if (CArticWrkEvnt* src = e->GetProcWrkEvnt()) src->AddKeyShift(m_shift);
    }
    return result;
}

// ---- Line descriptions ----------------------------------------------------------------------
// The target list and Shift, nothing but one delimiter after it.

namespace descKey {
using C = CArticExpKeySft;
using namespace qv::desc;
constexpr auto kArgs = Args(Targets(), Field<&C::GetShift, &C::SetShift>(Read::Last));
} // namespace descKey
const qv::desc::ExpDesc CArticExpKeySft::kDesc =
    qv::desc::Describe<CArticExpKeySft>(descKey::kArgs, qv::desc::Closing::Empty);
