// Deletion: removes the target notes from the intermediate model in stage 2, after every
// stage-1 expression could still read them.
//
// The targets are taken only while the model of part-assignment block 0 has them registered
// and they are the events the list was given, so a target another deletion removed first is
// never touched, nor an event made later at its address. A deletion whose stage 1 or
// 1-2 failed does nothing.
#pragma once

#include "expr/CArticExpArray.h"

class CArticExpDel : public CArticExpArray {
    QV_DECLARE_CLASS(CArticExpDel)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpDel(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr);
    CArticExpDel& operator=(const CArticExpDel& src) = default;

    // The block of the first target the part-assignment model has registered; null for an
    // empty list, without that model or when no target is registered.
    virtual CArticWrkBlk* GetWrkBlk() const;

    // 0 and nothing done when the event's Error is set; 1 without part-assignment model;
    // otherwise DelWrkNoteType, its failure reported once.
    int ConvToWrk2() override;

protected:
    // Deletes every target wrk has registered from its block and the model, and drops it from
    // the target list. 0 when one was deleted, else 1.
    virtual int DelWrkNoteType(CArticWrk* wrk);
};
