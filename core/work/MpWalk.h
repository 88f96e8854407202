// Walks one level of the song host through the engine's host-service facade.
//
// The channel scans, the editor bridge and the editor manager visit tracks, blocks and
// events the same way: from the level's first item, handing each record to a visitor that
// says whether to go on, stop or fail. An event's data block is freed after its visit.
#pragma once

#include "work/CKPXManager.h"
#include "work/MpRecords.h"

// What a walk's visitor asks for.
enum class MpStep { GoOn, Stop, Fail };

// Walks the level under the positions already in pos (pos's member of that level moves with
// the walk). False when a host call fails or the visitor asks to fail.
template <class Visit>
bool MpWalkLevel(CKPXManager* facade, _MPPOSITION& pos, int level, std::uint32_t mask, Visit visit)
{
    qv::Position& member = level == MP_LEVEL_TRACK ? pos.track : level == MP_LEVEL_BLOCK ? pos.block : pos.event;
    MpInfoBuffer buf;
    MpClear(buf);
    qv::Position next = nullptr;
    qv::HResult r = facade->GetFirst(&pos, level, &buf, &next, mask);
    while (qv::Succeeded(r) && member) {
        const MpStep step = visit(buf);
        if (level == MP_LEVEL_EVENT) MpFreeEventData(buf.event);
        if (step == MpStep::Fail) return false;
        if (step == MpStep::Stop || !next) return true;
        MpClear(buf);
        r = facade->GetNext(&pos, level, &buf, &next, mask);
    }
    if (level == MP_LEVEL_EVENT) MpFreeEventData(buf.event);
    return qv::Succeeded(r);
}
