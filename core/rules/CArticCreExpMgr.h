// The rule loop: runs every rule set of a loaded script over the notes of a working model.
//
// After the rule loader has filled the rule container, the engine front points the manager at
// the channel's working model, expression tree and rule container and calls Create once. The
// loop visits the note-ons of the selected tracks with every rule set (set by set or note by
// note, forward or in reverse, as the script asks), stores each set's result on the note (its
// Prob cell), hands the expression lines of every set that fires to the host procedure
// (CArticRulProc::LoadExpEvnt), which turns them into expression events of the tree; then,
// per rule set with expression lines, it draws the notes the set finally acts on with the
// engine's generator (CArticUtil::Rand2) and applies the exclusion marks between sets. It can
// also write the expression lines kept on the notes as expression-data text.
//
// The expression tree (CArticExp, its tracks and blocks) is reached through the views of
// CArticRulExpView.h. The manager owns none of the objects it points to. Results are 0 for
// success.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "rules/CArticRulExpLine.h"
#include "rules/CArticRulNoteOrder.h"
#include "work/CExString.h"

#include <cstdint>
#include <span>
#include <vector>

class CArticProbDrawIndex;
class CArticRul;
class CArticRulExpBlkView;
class CArticRulExpTrkView;
class CArticRulExpTreeView;
class CArticRulInit;
class CArticRulInitBlk;
class CArticRulInitTrk;
class CArticRulProc;
class CArticRulSet;
class CArticRulTimeView;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;
class CArticWrkTrk;
class CTolvanPrm;

class CArticCreExpMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticCreExpMgr)

public:
    CArticCreExpMgr(CArticWrk* wrk, CArticRulExpTreeView* exp, CArticRul* rul);
    CArticCreExpMgr(const CArticCreExpMgr&) = delete;
    CArticCreExpMgr& operator=(const CArticCreExpMgr&) = delete;
    ~CArticCreExpMgr() override;

    // Expression-data text of the lines kept on the notes: "TRK:0", "BLK:0", the master lines
    // of every set, then per selected track other than 0 its header, block headers and lines.
    virtual int OutExpStrList(qv::StringList& out);
    virtual int DoOutExpEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo);

    // Resetting before a run.
    virtual int Clear();
    // With flag set, clears every event's Prob, Exv, Search, Out, Err and line cells and its
    // note information; always 0.
    virtual int ClearWrk(int flag);
    // Empties the stored lines of every expression block; 0.
    virtual int ClearExp();
    // Clears the container's globals and shared event array; 1 without container.
    virtual int ClearRul();

    // The whole loop: init expressions, visits, draw and exclusion.
    virtual int Create();
    // Expression skeleton (master track 0, track 1) and the visits of every set.
    virtual int CalcProb();
    // Draw and exclusion per rule set that has expression lines.
    virtual int CreExpByProb();
    // 0 when stored, 1 for a null event or an unwritten cell.
    virtual int SetProb(CArticWrkEvnt* evnt, std::uint32_t setNo, double value);
    // Runs the set of that number once on the note-on; 1 when that fails or is impossible.
    virtual int SetPrmExp(CArticWrkEvnt* evnt, std::uint32_t setNo);

    // Links.
    virtual void Get(CArticWrk** wrk, CArticRulExpTreeView** exp, CArticRul** rul, CArticRulTimeView** timeInfo) const;
    virtual CArticWrk* GetWrk() const;
    virtual CArticRulExpTreeView* GetExp() const;
    virtual CArticRul* GetRul() const;
    virtual CArticRulTimeView* GetTimeInfo() const;
    // Replaces each of the first three that is not null; the time range always, also in the
    // rule container.
    virtual void Set(CArticWrk* wrk, CArticRulExpTreeView* exp, CArticRul* rul, CArticRulTimeView* timeInfo);
    virtual void SetWrk(CArticWrk* wrk);
    virtual void SetExp(CArticRulExpTreeView* exp);
    virtual void SetRul(CArticRul* rul);
    virtual void SetTimeInfo(CArticRulTimeView* timeInfo);
    virtual void SetProcDialog(CArticRulProc* proc);
    // The expression block with the track and block numbers of the event's track and block.
    virtual CArticRulExpBlkView* GetExpBlk(CArticWrkEvnt* evnt) const;

    virtual int ClearWrkTrk(CArticWrkTrk* trk, int flag);
    virtual int ClearWrkBlk(CArticWrkBlk* blk, int flag);
    virtual int ClearExpTrk(CArticRulExpTrkView* trk);

    // ---- Visits ----------------------------------------------------------------------------
    // One set over all notes by its direction: 0 / 1 event numbers up / down, 2 / 3 selected
    // tracks and blocks, notes head to tail / tail to head; other directions 1.
    virtual int SearchWrk(CArticWrk* wrk, CArticRulSet* set);
    // Every set on each note in turn, by the container's direction (0 up, 1 down).
    virtual int SearchWrk(CArticWrk* wrk);
    // Every set on the note-ons of every selected track's blocks, by the container's direction.
    virtual int SearchWrk();
    // Directions 2 and 3; 1 without track, selected track, or with a selected track without block.
    virtual int SearchWrk(CArticRulSet* set);
    virtual int SearchFwdWrk(CArticWrk* wrk, CArticRulSet* set);
    virtual int SearchFwdWrk(CArticWrk* wrk);
    virtual int SearchRvsWrk(CArticWrk* wrk, CArticRulSet* set);
    virtual int SearchRvsWrk(CArticWrk* wrk);
    virtual int SearchWrkTrk(CArticWrkTrk* trk);
    virtual int SearchWrkTrk(CArticWrkTrk* trk, CArticRulSet* set);
    virtual int SearchWrkBlk(CArticWrkBlk* blk);
    virtual int SearchWrkBlk(CArticWrkBlk* blk, CArticRulSet* set);
    virtual int SearchFwdWrkBlk(CArticWrkBlk* blk);
    virtual int SearchFwdWrkBlk(CArticWrkBlk* blk, CArticRulSet* set);
    virtual int SearchRvsWrkBlk(CArticWrkBlk* blk);
    virtual int SearchRvsWrkBlk(CArticWrkBlk* blk, CArticRulSet* set);
    // One set on one note (needs the procedure); 1 also for a set number below 0.
    virtual int SearchWrkEvnt(CArticWrkEvnt* evnt, CArticRulSet* set);
    // Every set of the container, in list order, on one note.
    virtual int SearchWrkEvnt(CArticWrkEvnt* evnt);

    // ---- Init expressions and the draw ----------------------------------------------------
    // Files the init unit's expression lines into the blocks of the tree.
    virtual int CreateExp(CArticRulInit* init);
    // Draws over the selected tracks with count drawn notes expected and remaining probability.
    virtual int CreateExp(CArticRulSet* set, double& count, double& remaining);
    // The draw of one set; 1 without model, tree or set, or for a set number below 0.
    virtual int CreateExp(CArticRulSet* set);
    // Sum of the set's Prob cells over every note-on (selection not looked at).
    virtual double GetProbAll(std::uint32_t setNo);
    virtual double GetProbAllTrk(CArticWrkTrk* trk, std::uint32_t setNo);
    virtual double GetProbAllBlk(CArticWrkBlk* blk, std::uint32_t setNo);
    virtual int CreateExpTrk(CArticRulInitTrk* trk);
    virtual int CreateExpTrk(CArticWrkTrk* trk, CArticRulSet* set, double& count, double& remaining);
    virtual int CreateExpBlk(CArticRulInitBlk* blk);
    virtual int CreateExpBlk(CArticWrkBlk* blk, CArticRulSet* set, double& count, double& remaining);

    // ---- Exclusion and kept lines ---------------------------------------------------------
    virtual int OutExp(CArticRulSet* set);
    virtual int OutExpTrk(CArticWrkTrk* trk, CArticRulSet* set);
    virtual int OutExpBlk(CArticWrkBlk* blk, CArticRulSet* set);
    // The note's kept lines for the set become its parameter-expression record.
    virtual int OutExpEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo);
    // Removes the note's parameter-expression record for the set.
    virtual int DeleteExpEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo);
    // Master part (master set) of one set, or the track part (every set; setNo not used).
    virtual int OutExpStrListRul(qv::StringList& out, std::uint32_t setNo, int master);
    virtual int OutExpStrListTrk(qv::StringList& out, CArticWrkTrk* trk, std::uint32_t setNo, int master);
    virtual int OutExpStrListBlk(qv::StringList& out, CArticWrkBlk* blk, std::uint32_t setNo, int master);
    // Hands each line (blanks removed) to the procedure with the running line number, into
    // block 0 of expression track 0 (master) or 1. Reflects the last line that found its
    // block: 1 when the procedure refused it or the block then holds no expression event.
    virtual int SetPrmExpOnWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo, const qv::StringList* lines,
                                   int master, CTolvanPrm* prm);
    // The same for lines as pieces (a firing set's lines); 1 for none.
    virtual int SetPrmExpLinesOnWrkEvnt(CArticWrkEvnt* evnt, std::uint32_t setNo, std::span<CArticRulExpLine> lines,
                                        int master);

    // Number of expression lines handed over (or written) since the last reset.
    int GetLineCount() const { return m_lineCount; }

private:
    // The draw of one set whose Prob cells sum to total (CreateExp).
    int Draw(CArticRulSet* set, double total);
    // The draw of one note-on whose Prob cell of setNo holds prob: a number from the generator
    // against its share of what remains; true when nothing remains (the walk ends).
    bool DrawNote(CArticWrkEvnt* e, std::uint32_t setNo, double prob, double& count, double& remaining);
    // Draw over the picks of the set (index.Holds it) as built for the model: the same marks,
    // generator state, progress steps and result.
    int DrawPicks(CArticRulSet* set, double total, const CArticProbDrawIndex& index);
    // OutExp of a set whose Out cells only its draw set, all of them recorded in m_drawn: the
    // same walk over the selected tracks and blocks, each block's notes read from m_drawn.
    int OutDrawn(CArticRulSet* set);
    // OutExpBlk's exclusion of one event of the block (nothing unless a note-on drawn for setNo).
    int OutExpNote(CArticWrkEvnt* e, CArticRulSet* set, std::uint32_t setNo);
    // Steps 3 to 7 of a set's visit of one note; setNo must not be below 0.
    int VisitNote(CArticWrkEvnt* evnt, CArticRulSet* set);
    int VisitNote(CArticWrkEvnt* evnt, CArticRulSet* set, std::uint32_t setNo);
    // The visit of a note the set does not pass over: its run, its result and, above 0, Fire.
    // mayHold false: the note holds no Prob cell of setNo (the result's store looks for none).
    [[gnu::always_inline]] int RunVisit(CArticWrkEvnt* evnt, CArticRulSet* set, std::uint32_t setNo, bool mayHold = true);
    // The rest of a visit whose result is above 0: the searched marks and the hand-over.
    void Fire(CArticWrkEvnt* evnt, CArticRulSet* set, std::uint32_t setNo);
    // Hands count lines over into block 0 of expression track 0 (master) or 1, each by
    // load(index, track, block); see SetPrmExpOnWrkEvnt.
    template <class Load>
    int HandOver(std::size_t count, int master, Load load);
    // SetPrmExpLinesOnWrkEvnt's hand-over of lines (not empty).
    [[gnu::noinline]] int HandOverLines(std::span<CArticRulExpLine> lines, int master);
    // Walks the event numbers up (dir 1) or down (dir -1); with a set, that set on each note.
    int SearchByNumber(CArticWrk* wrk, CArticRulSet* set, int dir);
    // SearchByNumber of a set over the kept notes, with the procedure: each note as VisitNote
    // leaves it, but a note the set passes over is not bound: only the last one after the last
    // run of the steps is (PassOverFixed), as nothing reads the binding in between; a note the
    // key or velocity stops (FixedStops) is not visited at all (while no Prob cell of the set
    // number may be held, the walk goes over the notes they let through alone, Passing). A
    // zero result is stored only over a cell that holds something else. Every note counts as
    // a run of the container. Dir is the direction of SearchByNumber.
    template <int Dir, class Progress>
    int WalkKept(CArticRulSet* set, std::uint32_t setNo, int size, Progress& progress);
    int SearchBlk(CArticWrkBlk* blk, CArticRulSet* set, bool forward);

    CArticWrk* m_wrk;                       // not owned
    CArticRulExpTreeView* m_exp;            // not owned
    CArticRul* m_rul;                       // not owned
    CArticRulTimeView* m_timeInfo = nullptr;   // not owned
    CArticRulProc* m_proc = nullptr;        // not owned
    int m_lineCount = 0;
    CExString m_line;  // the line being handed over, blanks removed (its memory is reused)
    std::vector<CArticRulExpLine> m_fireLines;  // the lines of a firing set (their memory is reused)
    // While m_recordDraw, the draw lists each note it draws, in walk order (CreExpByProb).
    bool m_recordDraw = false;
    std::vector<CArticWrkEvnt*> m_drawn;
    // The note-ons by number while the sets run one after another.
    CArticRulNoteOrder m_notes;
};
