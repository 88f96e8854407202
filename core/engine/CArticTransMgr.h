// The transfer manager: the last tidy-up of the intermediate model before it goes back into
// the song, and the position lists the write-back works with.
//
// The engine object creates one over its intermediate model and runs EditToWrk after the
// conversion stages. Block by block (never in the conductor track, track number 0) it moves
// controllers and pitch bends that share a tick with a note-on five ticks earlier, so they are
// in force when the note sounds, and puts program changes before the notes, bank selects before
// the program change and parameter numbers before their data entry on the same tick. The
// position list holds copies of the selected host blocks' positions; the output and conductor
// position lists receive the host positions the write-back creates and reads. The manager owns
// its three lists and the positions in them; model, facade and preferences are not owned.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "engine/CArticEditorUtil.h"

#include <memory>

class CArticPos;
class CArticPref;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkTrk;
class CKPXManager;

class CArticTransMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticTransMgr)

public:
    using PosList = qv::PtrList<CArticPos>;  // owns its positions

    CArticTransMgr(CArticWrk* wrk, CKPXManager* facade, CArticPref* pref);
    CArticTransMgr(const CArticTransMgr&) = delete;
    CArticTransMgr& operator=(const CArticTransMgr&) = delete;
    ~CArticTransMgr() override;

    virtual void SetCEditor(CKPXManager* facade) { m_facade = facade; }
    virtual int GetCEditor(CKPXManager** out) const;
    virtual CKPXManager* GetCEditor() const { return m_facade; }
    virtual void SetPref(CArticPref* pref) { m_pref = pref; }
    virtual int GetPref(CArticPref** out) const;
    virtual CArticPref* GetPref() const { return m_pref; }

    // Solo or mute of the host track with that number: 0 done, 1 without facade or track.
    virtual int SetTrkSolo(int trackNo, int on);
    virtual int SetTrkMute(int trackNo, int on);

    // Deletes every position of list and empties it; nothing for null.
    virtual void ClearPosList(PosList* list);
    // Appends a copy of every position of list to the position list (when both exist).
    virtual void CopyPosList(const PosList* list);
    virtual int GetPosList(PosList** out) const;
    virtual PosList* GetPosList() const { return m_posList.get(); }
    virtual int GetOutPosList(PosList** out) const;
    virtual PosList* GetOutPosList() const { return m_outPosList.get(); }
    // Removes and deletes the first output position of that host track and block: 0, also when
    // none matches; 1 without output list or for a null handle.
    virtual int DelOutPos(qv::Position track, qv::Position block);

    using WrkTimeRange = CArticEditorUtil::WrkTimeRange;

    // Tidies every block of every track but the conductor; the first failure is returned.
    // 0 without a model. With range, also gathers the time range the write-back reads
    // (CArticEditorUtil::GetWrkTimeRange) from the tidied model as it goes.
    int EditToWrk() { return EditToWrk(nullptr); }
    virtual int EditToWrk(WrkTimeRange* range);
    // With facade, position list and conductor position list: empties the position and output
    // lists, and the conductor list.
    virtual void Clear();
    // Writes the model back into the song (CArticEditorUtil::ConvAllEvntRep) with the output
    // and conductor position lists: its result, or 1 without model or facade. range: the one
    // EditToWrk gathered, when nothing has changed the model since (null: walked for).
    int ConvToCEditorRep(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes)
    {
        return ConvToCEditorRep(selTrack, selBlock, selTrackIndexes, nullptr);
    }
    virtual int ConvToCEditorRep(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes,
                                 const WrkTimeRange* range);

protected:
    // The range, when asked for, widened by the events of the track or block.
    virtual int EditToWrkTrk(CArticWrkTrk* trk, WrkTimeRange* range);
    virtual int EditToWrkBlk(CArticWrkBlk* blk, WrkTimeRange* range);
    // On one tick, in this order: program changes before the first note-on, bank selects
    // (controllers 0 and 32) before the first program change, parameter numbers (controllers
    // 98-101) before the first data entry (6 or 38). Returns 0.
    virtual int SortTickGroups(CArticWrkBlk* blk, WrkTimeRange* range);

private:
    // Moves the controllers and pitch bends on a note-on's tick five ticks earlier, deleting
    // those of the same kind already in the five ticks before. Sets *sorted when it has also
    // done SortTickGroups' work (a list in time order).
    int MoveEarlyControls(CArticWrkBlk* blk, WrkTimeRange* range, bool* sorted);

    CArticWrk* m_wrk;         // not owned
    CKPXManager* m_facade;    // not owned
    CArticPref* m_pref;       // not owned
    std::unique_ptr<PosList> m_posList;
    std::unique_ptr<PosList> m_outPosList;
    std::unique_ptr<PosList> m_mstrPosList;
};
