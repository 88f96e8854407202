// Runs the expressions of one channel against the intermediate model.
//
// The manager links the working model, the expression tree, a flat expression block (no
// owning track), the part assignment and the intermediate model (none owned). Before the
// stages it flattens the tree into the flat block and replaces every entry by its clone
// re-linked to the intermediate model, in the tree's order (ReLinkExp) or by class name
// (SortExp); then the engine front runs stage 1, 1-2, 2 and 3 over the flat block. It also
// lists the models and tells which intermediate blocks a working block was written to.
#pragma once

#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <vector>

class CArticExp;
class CArticExpBlk;
class CArticPasn;
class CArticProcView;
class CArticWrk;

class CArticExpMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticExpMgr)

public:
    CArticExpMgr(CArticWrk* wrk, CArticExp* exp, CArticExpBlk* flatBlk, CArticPasn* pasn, CArticWrk* midWrk);
    CArticExpMgr(const CArticExpMgr&) = delete;
    CArticExpMgr& operator=(const CArticExpMgr&) = delete;
    ~CArticExpMgr() override = default;

    // Listings: lines is emptied, then gets the work-data text of one track (blkIndex below 0)
    // or one block of the working model, or of the whole model. 1 when the model, the track or
    // the block is missing (or trkIndex is below 0).
    virtual int GetWrkStrList(int trkIndex, int blkIndex, qv::StringList& lines, std::uint32_t setNo, int flag);
    virtual int GetWrkStrList(qv::StringList& lines, std::uint32_t setNo, int flag);
    // The same for the intermediate model, without rule results.
    virtual int GetMidStrList(int trkIndex, int blkIndex, qv::StringList& lines);
    virtual int GetMidStrList(qv::StringList& lines);
    // The expression listing of one track or block (by list index) or of the whole tree.
    virtual int GetExpStrList(int trkIndex, int blkIndex, qv::StringList& lines);
    virtual int GetExpStrList(qv::StringList& lines);

    // The intermediate blocks the working block (trkIndex, blkIndex) was written to, as pairs
    // of list indexes: first the intermediate track of the same original number with blkIndex,
    // then the further part blocks of that block (at most 16 pairs in all). 1 (count 0)
    // without the models, for a missing working track or one with no intermediate track; else 0.
    virtual int GetMidTrkBlkNo(int trkIndex, int blkIndex, int* count, std::vector<int>& trkIndexes,
                               std::vector<int>& blkIndexes);
    // The host track and block positions recorded for the working block; 0 when one was found.
    virtual int GetMidTrkBlkPos(int trkIndex, int blkIndex, int* count, std::vector<qv::Position>& trkPos,
                                std::vector<qv::Position>& blkPos);

    virtual CArticWrk* GetWrk() const;
    virtual CArticExp* GetExp() const;
    virtual void SetWrk(CArticWrk* wrk);
    virtual void SetExp(CArticExp* exp);
    virtual void SetProcDialog(CArticProcView* proc);

    // Flatten, then sort by the class names with clones against the intermediate model. 1
    // without tree, flat block or intermediate model.
    virtual int SortExp(const qv::StringList& classNames);
    // Clones every entry of the flat block and then every event of the tree against the
    // intermediate model, in order, as Flatten and a re-link would (the tree keeps its events).
    virtual int ReLinkExp();

    // The stages over the flat block; 1 without it. ConvToWrk first lets the intermediate
    // model give new events a free number when theirs is taken.
    virtual int ConvToWrk();
    virtual int ConvToWrkCombine();
    virtual int ConvToWrk2();
    virtual int ConvToWrk3();

    // The number of entries of the flat block; 0 without block.
    virtual int GetSortExpEvntNum() const;

private:
    // The tree's events appended to the flat block; 0, or the tree's failure.
    int Flatten();

    CArticWrk* m_wrk;                        // not owned
    CArticExp* m_exp;                        // not owned
    CArticExpBlk* m_flatBlk;                 // not owned
    CArticPasn* m_pasn;                      // not owned
    CArticWrk* m_midWrk;                     // not owned
    CArticProcView* m_procDialog = nullptr;  // not owned
};
