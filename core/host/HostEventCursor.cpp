#include "host/HostEventCursor.h"

#include "host/CBlock.h"
#include "host/CTrack.h"

void HostEventCursor::AuditRecall(const qv::LivePtrList<CTrack>& tracks, qv::Position track, qv::Position block) const
{
    // The block list is followed only through a live track, which owns it.
    const bool same = tracks.IsLive(track) && &tracks.GetAt(track)->GetBlockList() == m_blocks &&
                      m_blocks->IsLive(block) && m_blocks->GetAt(block) == m_named;
    if (!same) qv::audit::Mismatch("HostEventCursor", "block named by a track and block position");
}
