// Root of the expression tree of one channel.
//
// CArticExp owns the expression tracks (CArticExpTrk, which own their blocks and those their
// expression events) and maps every expression event number to the event's place in the
// tree through a table of CArticPos records (CArticExpEvntPosTable, which stores only the
// records present). The rule loop builds the skeleton and the
// expression loader fills it; the stage driver runs the tree's stages; the time ranges and
// the engine front copy and list it.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "base/OwningList.h"
#include "expr/CArticExpEvntPosTable.h"
#include "rules/CArticRulExpView.h"

#include <cstdint>
#include <memory>

class CArticExpBlk;
class CArticExpEvnt;
class CArticExpTrk;
class CArticPasn;
class CArticPos;
class CArticWrkTrk;

// What the tree's track list needs of a track (defined beside the tree).
struct CArticExpTrks {
    static void SetPos(CArticExpTrk& trk, qv::Position pos);
    static qv::Position GetPos(const CArticExpTrk& trk);
    static std::uint32_t No(const CArticExpTrk& trk);
};

// The track list (counts, walks, Get by index, number or position, insertions that store the
// track's position, unlinking) is qv::OwningList's.
class CArticExp : public qv::Object,
                  public qv::OwningList<CArticExpTrk, CArticExpTrks>,
                  public CArticRulExpTreeView {
    QV_DECLARE_CLASS(CArticExp)

public:
    using TrkList = ElemList;
    using PosArray = CArticExpEvntPosTable;   // owns its records

    CArticExp();
    CArticExp(const CArticExp&) = delete;
    // Clear, then copies of src's tracks (their events registered here). Written out: the
    // tracks are owned and made anew under this tree, which no member copy does.
    CArticExp& operator=(const CArticExp& src);
    ~CArticExp() override;

    // Text: every track in order.
    virtual void ClearEvntStrList();
    // Stops at the first non-zero track result.
    virtual int GetStrList(qv::StringList& out);
    // Numbers the stored lines of the whole tree from 0.
    virtual int OutStrList(qv::StringList& out);

    // Track list.
    int GetCount() const override { return OwningList::GetCount(); }
    // 0 when the track (block) does not exist.
    virtual std::uint32_t GetTrkNo(int trkIndex) const;
    virtual std::uint32_t GetBlkNo(int trkIndex, int blkIndex) const;
    virtual int GetTrkList(TrkList** out) const;  // always 1
    virtual TrkList* GetTrkList() const;

    // Deletes every track (blocks, events) and every position record; the array size is 0.
    void Clear() override;
    // Recomputes the number of expression events of all tracks.
    virtual std::uint32_t GetEvntNum();

    // Event-position array.
    virtual int GetEvntPosArray(PosArray** out) const;  // 0 without array
    virtual PosArray* GetEvntPosArray() const;
    // Registers the event under its number (its track, block and event positions); the array
    // grows two cells at a time, storing only the records present. 0 registered; 1 refused (null event, no array, a number
    // already registered: reported on the event, the first registration stays).
    virtual int SetEvntPos(CArticExpEvnt* evnt);
    // 0 with the record of the event's number, 1 when there is none.
    virtual int GetEvntPos(const CArticExpEvnt* evnt, CArticPos** out) const;
    // Deletes the record of the event's number; 1 when there is none.
    virtual int DeleteEvntPos(const CArticExpEvnt* evnt);
    // The event registered under the number (compared only, never followed); null for none.
    const CArticExpEvnt* GetRegisteredEvnt(std::uint32_t no) const;
    // The event found through the positions recorded under the number, when they still lead
    // through lists of this tree that hold them to the event registered under it (never
    // followed otherwise); null / 0 when none.
    virtual int GetEvntInEvntPosArray(std::uint32_t no, CArticExpEvnt** out) const;
    virtual CArticExpEvnt* GetEvntInEvntPosArray(std::uint32_t no) const;

    // Stage fan-outs: every track; the last non-zero track result, else 0.
    virtual int ConvToWrk();
    virtual int ConvToWrkCombine();
    virtual int ConvToWrk2();
    virtual int ConvToWrk3();

    // Tree-wide fan-outs: every track, results ignored; 0.
    virtual int PasnExp(CArticPasn* pasn);
    virtual int CopyExp(CArticExpBlk* target);
    virtual int SortExp(const qv::StringList& classNames);
    // Reads every event's part-assignment block 0; no effect.
    virtual void DebugPasn();

    // The first track linked to the work track; 1 (out null) when none.
    virtual int GetExpTrkByWrkTrk(const CArticWrkTrk* wrkTrk, CArticExpTrk** out) const;

    // The rule loop's view: Get by index and by number, and AddTail of a new CArticExpTrk.
    CArticRulExpTrkView* GetTrkView(int index) const override;
    CArticRulExpTrkView* GetTrkView(std::uint32_t trkNo) const override;
    CArticRulExpTrkView* AddNewTrk(std::uint32_t trkNo, std::uint32_t ch, std::uint32_t port) override;

protected:
    virtual void ClearTrkList();
    // Appends a copy of every track of list (number, channel, port, copied blocks).
    virtual void CopyTrkList(const TrkList* list);
    virtual void DeleteTrkList();
    virtual void ClearEvntPosArray();
    virtual void DeleteEvntPosArray();

private:
    template <class Fn>
    int FanOut(Fn fn);
    template <class Fn>
    int ForEachTrk(Fn fn);

    // Beside each record, the event it was made for (an event unregisters before it dies).
    std::unique_ptr<PosArray> m_evntPosArray;
    std::uint32_t m_evntNum = 0;
};
