// One block of the expression tree: the expression events of one work block, in the order in
// which the conversion stages run them.
//
// The block owns its events and keeps a list of stored expression text lines. Its events are
// registered by number with the tree's root (CArticExp) when they are inserted. The rule loop
// builds blocks for the expression skeleton and the expression loader appends the events it
// reads; the stage driver runs ConvToWrk .. ConvToWrk3 over every block.
//
// Ownership: the block owns the events in its list, except those that CopyExp appended from
// another block (the stage driver's flat block borrows the tree's events that way). Re-linking
// and sorting with re-linking replace every entry by a clone the block owns.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"
#include "base/PoolAllocator.h"
#include "rules/CArticRulExpView.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CArticExp;
class CArticExpEvnt;
class CArticExpTrk;
class CArticPasn;
class CArticProcView;
class CArticWrk;
class CArticWrkBlk;

// What the block's event list needs of an event (defined beside the block).
struct CArticExpBlkEvnts {
    static void SetPos(CArticExpEvnt& evnt, qv::Position pos);
    static qv::Position GetPos(const CArticExpEvnt& evnt);
    static std::uint32_t No(const CArticExpEvnt& evnt);
};

// The event list (counts, walks, Get by index, number or position, GetIndex, Find) is
// qv::OwningList's; the insertions also register the event and the unlinking forgets a
// borrowed one.
class CArticExpBlk : public qv::Object,
                     public qv::OwningList<CArticExpEvnt, CArticExpBlkEvnts>,
                     public CArticRulExpBlkView {
    QV_DECLARE_CLASS(CArticExpBlk)

public:
    using EvntList = ElemList;

    CArticExpBlk(CArticExpTrk* owner, std::uint32_t blkNo);
    CArticExpBlk(const CArticExpBlk&) = delete;
    // Copies the name, then replaces the events by clones of src's (registered with this
    // block's tree) and the stored lines by src's. Written out: the events are owned and
    // cloned under this block, and the number and owner are this block's own.
    CArticExpBlk& operator=(const CArticExpBlk& src);
    ~CArticExpBlk() override;

    // Text.
    virtual void ClearEvntStrList();
    // "BLK:" + number, then every event's expression line; the first non-zero event result,
    // else 0; 1 without event list (after the header).
    virtual int GetStrList(qv::StringList& out);
    // "BLK:" + number, then "e<no>:<line>" for each non-empty stored line; the running
    // number no goes up by one per line. 0, or 1 without stored-line list (after the header).
    virtual int OutStrList(std::uint32_t& no, qv::StringList& out);

    // Event list.
    qv::Position GetTailPos() const override { return OwningList::GetTailPos(); }
    // Insertions take the event over, store its position in it and register it with the root
    // (a refused registration keeps the event in the list). Null for a position this list
    // does not hold (not taken).
    virtual qv::Position AddHead(CArticExpEvnt* evnt);
    virtual qv::Position AddTail(CArticExpEvnt* evnt);
    virtual qv::Position InsertAfter(qv::Position pos, CArticExpEvnt* evnt);
    virtual qv::Position InsertBefore(qv::Position pos, CArticExpEvnt* evnt);
    // Unlinking never deletes the event; 1 when the event was found after start (a start
    // this list does not hold finds nothing).
    virtual int Remove(const CArticExpEvnt* evnt, qv::Position start);
    virtual void Remove(qv::Position pos);
    virtual void RemoveAll();
    virtual int GetEvntList(EvntList** out) const;
    virtual EvntList* GetEvntList() const;
    virtual int GetEvntStrList(qv::StringList** out) const;
    qv::StringList* GetEvntStrList() const override;

    // Links and fields.
    virtual int GetOwner(CArticExpTrk** out) const;  // always 1
    virtual CArticExpTrk* GetOwner() const;
    // The root through the owning track; 0 / null without track or root.
    virtual int GetExp(CArticExp** out) const;
    virtual CArticExp* GetExp() const;
    virtual std::uint32_t GetBlkNo() const;
    virtual void SetBlkNo(std::uint32_t no);
    virtual int GetBlkName(qv::ByteString* out) const;  // always 1
    virtual qv::ByteString GetBlkName() const;
    virtual void SetBlkName(const qv::ByteString& name);
    // The root's registration of the event; 1 without root.
    virtual int SetEvntPos(CArticExpEvnt* evnt);
    // Deletes every event and every stored line.
    virtual void Clear();
    virtual int GetEvntNum() const;
    virtual qv::Position GetPosBlk() const;
    virtual void SetPosBlk(qv::Position pos);
    virtual int GetWrkBlk(CArticWrkBlk** out) const;  // 0 without link
    virtual CArticWrkBlk* GetWrkBlk() const;
    void SetWrkBlk(CArticWrkBlk* blk) override;
    virtual void SetProcDialog(CArticProcView* proc);

    // Stage loops: every event in order as the current expression event; stages 1 and 1-2
    // leave a failure code in the event. The code of the last failing event, else 0.
    virtual int ConvToWrk();
    virtual int ConvToWrkCombine();
    virtual int ConvToWrk2();
    virtual int ConvToWrk3();

    // Gives every event new part-assignment data holding the linked work block in slot 0 and
    // appended to pasn. 1 (nothing made) without link or part assignment, else 0.
    virtual int PasnExp(CArticPasn* pasn);
    // Appends every event to target's list without registering it; target borrows them.
    // Always 1.
    virtual int CopyExp(CArticExpBlk* target);
    // Moves the events into the order of the class names (one group per name, the order within
    // a group kept), then those of other classes, reported once each. The events keep their
    // list positions. 0, or 1 when the new list cannot be made.
    virtual int SortExp(const qv::StringList& classNames);
    // As SortExp, but every event is replaced by its clone against wrk (not registered).
    // 1 without wrk, else 0.
    virtual int SortExp(const qv::StringList& classNames, CArticWrk* wrk);
    // Replaces every event by its clone against wrk, in order (not registered). 1 without wrk
    // or event list, else 0.
    virtual int ReLinkExp(CArticWrk* wrk);
    // As tree->CopyExp(this) (tree null: none) and then ReLinkExp(wrk), without borrowing the
    // tree's events that are cloned: one that cannot be cloned stays borrowed. 1 without wrk
    // (nothing copied), else 0.
    int ReLinkExp(CArticExp* tree, CArticWrk* wrk);

protected:
    // Deletes the events the block owns and unlinks the borrowed ones.
    virtual void ClearEvntList();
    // Appends clones of the events of list (registered with the tree); nothing without a tree.
    virtual void CopyEvntList(const EvntList& list);
    virtual void DeleteEvntList();
    // Appends every non-empty line of lines.
    virtual void CopyEvntStrList(const qv::StringList& lines);
    virtual void DeleteEvntStrList();

private:
    enum class Stage { One, OneTwo, Two, Three };
    int RunStage(Stage stage);
    // steps more events counted; the progress hook runs whenever the count passes 50.
    void StepProgress(int& count, std::size_t steps = 1) const;
    // The list positions of the events of each class, in list order.
    using ClassGroups = std::unordered_map<qv::ByteString, std::vector<qv::Position>>;
    static ClassGroups GroupByClass(const EvntList& list);
    // The sort's report on an event of a class not listed; its error kind goes back to 0.
    static void ReportUnsorted(CArticExpEvnt* evnt);
    // Appends the clone of evnt against wrk (or evnt itself when it cannot be cloned) to the
    // event list; a cloned event this block owned is deleted.
    void AppendClone(CArticExpEvnt* evnt, CArticWrk* wrk);
    // Appends the clone of evnt against wrk; false (nothing appended) when it cannot be cloned.
    bool AppendCloneOf(CArticExpEvnt* evnt, CArticWrk* wrk);
    bool Owns(const CArticExpEvnt* evnt) const { return m_borrowed.count(evnt) == 0; }
    // Registers evnt when it was linked at at; at.
    qv::Position Registered(qv::Position at, CArticExpEvnt* evnt);

    CArticExpTrk* m_owner;  // not owned
    qv::Position m_posBlk = nullptr;
    std::unique_ptr<qv::StringList> m_evntStrList;
    std::uint32_t m_blkNo;
    qv::ByteString m_blkName;
    CArticWrkBlk* m_wrkBlk = nullptr;        // not owned
    CArticProcView* m_procDialog = nullptr;  // not owned
    // Listed, owned by another block (nodes from the pool: a flat block borrows every event of
    // the tree once a conversion).
    std::unordered_set<const CArticExpEvnt*, std::hash<const CArticExpEvnt*>, std::equal_to<const CArticExpEvnt*>,
                       qv::PoolAllocator<const CArticExpEvnt*>>
        m_borrowed;
};
