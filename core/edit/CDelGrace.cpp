#include "edit/CDelGrace.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <vector>

namespace {

bool IsNoteOn(const CArticWrkEvnt* e) { return e->GetStatus() == 0x90; }

// t - t0 <= margin without overflow.
bool WithinMargin(std::int64_t t, std::int64_t t0, std::int64_t margin)
{
    std::int64_t d = 0;
    if (__builtin_sub_overflow(t, t0, &d)) return t < t0;
    return d <= margin;
}

} // namespace

CDelGrace::CDelGrace() { Init(); }

void CDelGrace::Init()
{
    m_wrk = nullptr;
    m_mergine = 20;
}

int CDelGrace::DelGrace()
{
    if (!m_wrk || !m_wrk->GetTrkList()) return 1;
    int result = 0;
    // A group of two or more notes holding a grace note is marked whole.
    auto judge = [this](const std::vector<CArticWrkEvnt*>& group) {
        if (group.size() < 2) return;
        std::int64_t longest = 0;
        for (const CArticWrkEvnt* e : group) longest = std::max(longest, e->GetGateTime());
        const bool graced = std::any_of(group.begin(), group.end(), [&](const CArticWrkEvnt* e) {
            const std::int64_t g = e->GetGateTime();
            return g < m_longestGrace && static_cast<double>(g) < m_maxGraceRatio * static_cast<double>(longest);
        });
        if (graced)
            for (CArticWrkEvnt* e : group) e->SetGraced(1);
    };
    std::vector<CArticWrkEvnt*> group;  // kept between notes: one group per note-on
    for (CArticWrkTrk* trk : *m_wrk->GetTrkList()) {
        if (!trk) {
            result = 1;
            continue;
        }
        if (!trk->GetSelTrk()) continue;
        CArticWrkTrk::BlkList* blocks = trk->GetBlkList();
        if (!blocks) {
            result = 1;
            continue;
        }
        for (CArticWrkBlk* blk : *blocks) {
            CArticWrkBlk::EvntList* list = blk ? blk->GetEvntList() : nullptr;
            if (!list) {
                result = 1;
                break;  // the rest of the track is left
            }
            qv::Position p = list->GetHeadPosition();
            while (p) {
                CArticWrkEvnt* first = list->GetNext(p);
                if (!first) {
                    result = 1;
                    break;  // the rest of the block is left
                }
                if (!IsNoteOn(first)) continue;
                group.assign(1, first);
                const std::int64_t t0 = first->GetTime();
                while (p) {
                    const qv::Position at = p;
                    CArticWrkEvnt* e = list->GetNext(p);
                    if (!e) {
                        result = 1;  // the group closes here; the walk goes on after the entry
                        break;
                    }
                    if (!IsNoteOn(e)) continue;
                    if (!WithinMargin(e->GetTime(), t0, m_mergine)) {
                        p = at;  // this note starts the next group
                        break;
                    }
                    group.push_back(e);
                }
                judge(group);
            }
        }
    }
    return result;
}
