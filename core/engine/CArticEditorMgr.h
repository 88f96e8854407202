// The editor manager: per-conversion state of the engine against the song host.
//
// The rule-driven front creates one on the host-service facade and registers it with the
// editor bridge; the driver and the engine front use the registered one. It keeps the host
// positions of the selection and of all song blocks, the first note-on, first and last event
// times of the selection, the three channel arrays (channels of the selected tracks, channels
// the selection uses, the song's voices), the events the write-back created, the master-track
// flags, the host data lock while it is held and the beat multiplier, the number of host ticks
// per engine tick (2 for a host time base of 960). For the host-to-work conversion it copies the
// set-up events before the first note into the work model, rewritten to the target voice
// (OutEvntFirstBlk and its two companions). Statuses are 0 for success except where noted.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "base/Result.h"
#include "engine/CArticSelSpan.h"
#include "work/CKPXManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CArticArrayCh;
class CArticWrkBlk;
class CQVConvPrm;
struct tagMPEVENT;
class CArticMpLock;
class CArticPos;
class CArticPrefSep;
class CArticWrk;

// One host event, or a whole block (event null), that the write-back created, named by its
// position and its host number (a later item at the same position is not it).
class CArticEvntID : public qv::Object {
    QV_DECLARE_CLASS(CArticEvntID)
public:
    CArticEvntID() = default;
    explicit CArticEvntID(const MpItemRef& ref) : m_ref(ref) {}
    void GetEvntID(qv::Position* track, qv::Position* block, qv::Position* event) const;
    const MpItemRef& GetRef() const { return m_ref; }

private:
    MpItemRef m_ref;
};

// A time range of two engine times.
struct _TIME_RANGE {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

class CArticEditorMgr : public qv::Object {
    QV_DECLARE_CLASS(CArticEditorMgr)
public:
    using PosList = qv::PtrList<CArticPos>;         // owns its positions where held here
    using OutEvntList = qv::PtrList<CArticEvntID>;  // owns its records
    using TimeRangeList = qv::List<_TIME_RANGE>;

    // Plugs the bridge's queries into the work model (CArticEditorUtil::PlugWork).
    explicit CArticEditorMgr(CKPXManager* facade);
    CArticEditorMgr(const CArticEditorMgr&) = delete;
    CArticEditorMgr& operator=(const CArticEditorMgr&) = delete;
    ~CArticEditorMgr() override;

    // Empties both position lists, FirstNoteOnTime and VoiceState 0.
    virtual int Clear();

    // ---- Links and plain values -----------------------------------------------------------
    virtual int GetCEditor(CKPXManager** out) const;
    virtual CKPXManager* GetCEditor() const { return m_facade; }
    virtual void SetCEditor(CKPXManager* facade) { m_facade = facade; }
    virtual int GetVoiceState() const { return m_voiceState; }
    virtual void SetVoiceState(int v) { m_voiceState = v; }
    virtual std::int64_t GetFirstNoteOnTime() const { return m_firstNoteOnTime; }
    virtual void SetFirstNoteOnTime(std::int64_t t) { m_firstNoteOnTime = t; }
    virtual std::int64_t GetFirstEventTime() const { return m_firstEventTime; }
    virtual void SetFirstEventTime(std::int64_t t) { m_firstEventTime = t; }
    virtual std::int64_t GetLastEventTime() const { return m_lastEventTime; }
    virtual void SetLastEventTime(std::int64_t t) { m_lastEventTime = t; }
    virtual char GetSelMode() const { return m_selMode; }
    virtual void SetSelMode(char v) { m_selMode = v; }
    virtual char GetTransMode() const { return m_transMode; }
    virtual void SetTransMode(char v) { m_transMode = v; }
    virtual void SetInitSep(int v) { m_initSep = v; }
    virtual int GetPbExist() const { return m_pbExist; }
    virtual void SetPbExist(int v) { m_pbExist = v; }
    virtual std::uint32_t GetClientBeatMul() const { return m_clientBeatMul; }
    virtual void SetClientBeatMul(std::uint32_t mul) { m_clientBeatMul = mul; }
    virtual int GetSeqTrkNo() const { return m_seqTrkNo; }
    virtual void SetSeqTrkNo(int v) { m_seqTrkNo = v; }
    virtual int GetIsMaster() const { return m_isMaster; }
    virtual void SetIsMaster(int v) { m_isMaster = v; }
    virtual int GetIsMeas() const { return m_isMeas; }
    virtual void SetIsMeas(int v) { m_isMeas = v; }
    virtual qv::Position GetMeasTrk() const { return m_measTrk; }
    virtual void SetMeasTrk(qv::Position p) { m_measTrk = p; }
    virtual qv::Position GetMeasBlk() const { return m_measBlk; }
    virtual void SetMeasBlk(qv::Position p) { m_measBlk = p; }
    virtual qv::Position GetMeasEvnt() const { return m_measEvnt; }
    virtual void SetMeasEvnt(qv::Position p) { m_measEvnt = p; }
    virtual int GetIsTempo() const { return m_isTempo; }
    virtual void SetIsTempo(int v) { m_isTempo = v; }
    virtual qv::Position GetTempoTrk() const { return m_tempoTrk; }
    virtual void SetTempoTrk(qv::Position p) { m_tempoTrk = p; }
    virtual qv::Position GetTempoBlk() const { return m_tempoBlk; }
    virtual void SetTempoBlk(qv::Position p) { m_tempoBlk = p; }
    virtual qv::Position GetTempoEvnt() const { return m_tempoEvnt; }
    virtual void SetTempoEvnt(qv::Position p) { m_tempoEvnt = p; }
    virtual CArticArrayCh* GetOrigArrayCh() const { return m_origArrayCh.get(); }
    virtual CArticArrayCh* GetUsedArrayCh() const { return m_usedArrayCh.get(); }
    virtual CArticArrayCh* GetClientArrayCh() const { return m_clientArrayCh.get(); }
    virtual OutEvntList* GetOutEvntList() const { return m_outEvntList.get(); }
    // Installs a list (with its records), deleting the one held.
    virtual void SetOutEvntList(OutEvntList* list);
    // The out-sequence positions: held, and deleted with their positions at destruction.
    virtual void SetOutSeqList(PosList* list);
    virtual PosList* GetOutSeqList() const { return m_outSeqList; }
    virtual const PosList* GetSelPosList() const { return m_selPosList.get(); }
    virtual const PosList* GetBlkPosList() const { return m_blkPosList.get(); }
    virtual PosList* GetPatternPosList() const { return m_patternPosList.get(); }
    virtual TimeRangeList* GetTimeRangeList() const { return m_timeRangeList.get(); }

    // ---- Selection and times --------------------------------------------------------------
    // Copies the list into the selection, computes the first note-on, last and first event
    // times over the selected blocks (events), then the channel arrays; the OR of the
    // statuses, 1 without facade or list.
    virtual int SetSelectBlkPosList(CKPXManager* facade, const PosList* list);
    virtual int SetSelectEvntPosList(CKPXManager* facade, const PosList* list);
    // As SetSelectBlkPosList, with the selected blocks' times already gathered (in the order
    // of the list's blocks) instead of walking the blocks for them.
    int TakeSelectedBlocks(CKPXManager* facade, const PosList* list, const CArticSelSpan& times);
    // Copies and computes the first note-on time only.
    virtual int SetSelectBlkPosList(const PosList* list);
    // Engine times over the selected blocks (Calc*) or events (EvntSelCalc*): the earliest
    // note-on, the earliest event, the latest event end (a note-on counts to its end). The
    // start values (largest time; -1 for the last) stay when there is none or a host call
    // fails. 1 without facade or selection or on a failed host call.
    virtual int CalcFirstNoteOnTime(std::int64_t* out);
    virtual int EvntSelCalcFirstNoteOnTime(std::int64_t* out);
    virtual int CalcFirstEventTime(std::int64_t* out);
    virtual int EvntSelCalcFirstEventTime(std::int64_t* out);
    virtual int CalcLastEventTime(std::int64_t* out);
    virtual int EvntSelCalcLastEventTime(std::int64_t* out);
    // Rebuilds the list of every block of the song tracks other than the conductor.
    virtual int SetBlkPosList();
    // 0 no selection; 1 one position; 2 all in the first's track; else 3, or 4 when one track
    // holds several of them.
    virtual int IsSelectBlk() const;
    // 1 when a selected position lies in the track; the second form looks only at the
    // positions before before.
    virtual int IsSelectTrk(qv::Position track) const;
    virtual int IsSelectTrk(qv::Position before, qv::Position track) const;
    // Track and block of the first selected position: 0, or 1 when none or either is null.
    virtual int GetFirstSelectBlk(qv::Position* track, qv::Position* block) const;
    // Block of the first selected position in the track: 0 found, 1 not.
    virtual int GetSelBlkID(qv::Position track, qv::Position* block) const;
    // For track numbers 0, 1, ... while such a host track exists, the tracks that hold a
    // selected position: their handles and numbers, at most capacity of them. The count.
    virtual int GetSelTrk(qv::Position* trackIds, int* indexes, int capacity) const;
    // Where the track's first selected position (with a block) comes: 0 and order 1 before
    // any other track's, order 2 after one; 1 and order 0 when the track holds none.
    virtual int EstimateTrkNo(qv::Position track, int* order) const;
    // Marks the voice set-up events of every work block: from its start up to the first
    // note-on, ending also at the first event after FirstNoteOnTime. 1 without model.
    virtual int SearchVceSet(CArticWrk* wrk);

    // ---- Channel arrays -------------------------------------------------------------------
    // Fills the client-voice, selection and used-channel arrays (creating missing ones).
    virtual int CalcArrayCh();
    // Port index of a host port id; 0 without facade.
    virtual std::uint32_t GetPortFromPortID(std::uint32_t portId) const;
    // The host track's channel: 0, or 1 without facade or track or on failure.
    virtual int GetTrkCh(qv::Position track, std::uint32_t* ch) const;
    virtual qv::Position GetTrkID(CKPXManager* facade, int trackNo) const;
    // A channel (0-15, never 9) that neither the separation preference nor a song track uses,
    // first on *port, then on ports 0 .. portCount - 1: 1 found (*port, *ch set), 0 none.
    // The second form ignores muted tracks.
    virtual int GetEmptyPortCh(CArticPrefSep* sep, std::uint32_t portCount, std::uint32_t* port, std::uint32_t* ch);
    virtual int GetEmptyPortCh2(CArticPrefSep* sep, std::uint32_t portCount, std::uint32_t* port,
                                std::uint32_t* ch);

    // ---- Host changes (the caller holds the write lock) -----------------------------------
    // Every event of the tracks with a fixed channel and a selected block (event) gets the
    // track's channel: 1 without facade or on a failed host call.
    virtual int SetEvntChBlkSel();
    virtual int SetEvntChEvntSel();
    // Removes the selected events, each only while it is the event that was selected: 1 when
    // one fails or a position has no event (the others are still removed).
    virtual int DeleteSelectEvent();
    // Removes the selected blocks, each only while it is the block that was selected; always 1.
    virtual int DeleteSelectBlock();
    // True when no selected block position holds a reference block: the channel is then set on
    // every event of the blocks DeleteSelectBlock removes, so removing them first leaves the
    // song as setting the channel first does.
    virtual bool SelBlocksOrdinary();

    // ---- Out events -----------------------------------------------------------------------
    virtual void AddOutEvnt(qv::Position track, qv::Position block, qv::Position event);
    virtual void ClearOutEvntList();
    // Removes every recorded event (or block) from the host: 1 at the first failure, and where
    // another item or none stands at a recorded position.
    virtual int DeleteOutEvnt(CKPXManager* facade);
    // The block of the track's first whole-block record; null when none.
    virtual qv::Position IsOutTrkID(qv::Position track) const;

    // ---- Voice set-up output --------------------------------------------------------------
    // The set-up events before the first note-on of every unmuted song block, copied into blk
    // of the first channel track (ch, port: its channel record) and rewritten to the request's
    // voice with vceMode; after a selected block a missing bank select or program change is
    // inserted before the block's first event. 0 done (also when a track or block record cannot
    // be read); 1 on a failed time conversion or walk; a failed insertion's code.
    virtual int OutEvntFirstBlk(CArticWrk* wrk, CArticWrkBlk* blk, std::uint32_t ch, std::uint32_t port,
                                int vceMode, int keepCont, const CQVConvPrm& prm);
    // The same for the other channel tracks, with the running driver's voice.
    virtual int OutEvntOtherBlk(CArticWrk* wrk, CArticWrkBlk* blk, std::uint32_t ch, std::uint32_t port,
                                int vceMode);
    // Set-up of the selection's channels that have no work track, into blk; 1 also without the
    // used-channel array.
    virtual int OutEvntFirstBlkNonCh(CArticWrk* wrk, CArticWrkBlk* blk, int vceMode);
    // A work event made from rec, marked, sorted into blk: 0, or the failing step's code.
    virtual int InsWrkEvnt(CArticWrk* wrk, CArticWrkBlk* blk, tagMPEVENT* rec, std::int64_t blockStart,
                           int outsideSelection, int eventSelected);
    // 1 when a program change of channel ch (or an XG part message of that channel) follows
    // event in the block; 0 otherwise or when next is null.
    virtual int CheckPg(qv::Position track, qv::Position block, qv::Position event, qv::Position next,
                        std::uint32_t ch);
    // Records the host time of the block's first event that is no system-on message and no
    // time or key signature (once per block; the Inv form every time).
    virtual void CheckFirstEvnt(const tagMPEVENT* e);
    virtual void CheckFirstEvntInv(const tagMPEVENT* e);
    virtual std::int64_t GetFirstEvntTime() const { return m_firstEvntTime; }
    // Pitch-bend ranges of channel ch on port through the song, as RPN records by time: 0, 1
    // without list or on a failed host call.
    virtual int SetPBRangeList(PosList* list, std::uint32_t ch, std::uint32_t port);
    // Keeps only the part of e's bend below a whole semitone of the range in force before time
    // (2 without one; a range of 0 leaves the bend alone).
    virtual void RectifyPitchBend(PosList* list, tagMPEVENT* e, std::int64_t time);
    // A task-memory copy of the bytes: 0, or 1 for no data, len <= 0 or no memory.
    static int AllocData(const std::uint8_t* data, int len, std::uint8_t** out);
    // Host ticks per quarter note: 1 done, 0 without facade or on failure.
    virtual int GetTimeBase(std::uint32_t* out);
    // The block's start in engine ticks: 0 done, 1 failed.
    virtual int GetBlkTimeStart(qv::Position track, qv::Position block, std::int64_t* out);

    // ---- Lists ----------------------------------------------------------------------------
    static void NewPosList(std::unique_ptr<PosList>& list);
    static void DeletePosList(std::unique_ptr<PosList>& list);
    static void ClearPosList(PosList* list);
    // Empties dst, then appends a full copy of every source position.
    static void CopyPosList(const PosList* src, PosList* dst);
    static void ClearTimeRangeList(TimeRangeList* list);

    // ---- Host data lock (result codes) ----------------------------------------------------
    // E_FAIL without facade, E_UNEXPECTED while one is held; else the new lock's result.
    virtual qv::HResult CreateMpLock(int mode);
    // E_FAIL without facade, E_UNEXPECTED without lock; else releases it, 0.
    virtual qv::HResult DeleteMpLock();
    virtual CArticMpLock* GetMpLock() const { return m_mpLock.get(); }
    // The held lock's mode; 1 without lock.
    virtual int GetMpLockWR() const;

private:
    // One event of the voice set-up walk and what the walk knows of its track and block.
    struct SetUpEvent {
        qv::Position track = nullptr;
        qv::Position block = nullptr;
        qv::Position event = nullptr;
        qv::Position next = nullptr;
        std::uint32_t trackCh = 0;
        std::uint32_t trackPortId = 0;
        bool noFixedCh = false;
        bool onPort = false;  // the track is on the walk's port
        bool blockSelected = false;
        std::int64_t blockStart = 0;
        std::int64_t time = 0;  // engine time
        bool listed = false;    // in the selection list
        bool outside = false;   // outside the selection
    };
    struct SetUpVisit {
        std::function<int(const SetUpEvent&)> blockBegin;
        // considered: before the first note-on and no note-on.
        std::function<int(const SetUpEvent&, tagMPEVENT&, bool considered)> onEvent;
        std::function<int(const SetUpEvent&)> blockDone;
        // Whether the events after the first note-on still need their (not considered) visit;
        // without it they need none, and the walk leaves a block at its first such event.
        std::function<bool()> wantsLate;
    };
    struct SetUpState {
        std::uint8_t rpnMsb = 127;
        std::uint8_t rpnLsb = 127;
        bool nrpn = false;
    };
    // Every unmuted block of the all-blocks list (selected ones only with selectedOnly), event
    // by event; considered events lie at or before (atFirstNote) or before the first note-on.
    // A block's events are in time order, so once one lies past that time the rest of the
    // block is left unread unless the visit still wants late events.
    // The first non-zero status of a visit ends it.
    int WalkSetUp(bool atFirstNote, bool selectedOnly, std::uint32_t port, const SetUpVisit& visit);
    static void TrackParamNumber(SetUpState& st, std::uint8_t controller, std::uint8_t value);
    // What one of the three outputs copies and how it rewrites it (defined with the outputs).
    struct SetUpRules;
    // Copies one considered event of the walk as the output's rules say; the insertion's status.
    int OutSetUp(const SetUpRules& rules, SetUpState& st, CArticWrk* wrk, CArticWrkBlk* blk, const SetUpEvent& c,
                 tagMPEVENT& e);
    // Inserts the walk's event (an XG message's voice parameter given xgValue in a copy).
    int InsSetUp(CArticWrk* wrk, CArticWrkBlk* blk, const SetUpEvent& c, const tagMPEVENT& e, bool outside,
                 const std::uint8_t* xgValue);

    enum class Over { Blocks, Events };
    using Want = CArticSelSpan::Want;
    // One of the six time computations.
    int CalcTime(Over over, Want want, std::int64_t* out) const;
    // The three times of one kind in one pass, by Want; a bit (1 << Want) per time that failed,
    // which then keeps its initial value.
    int CalcTimes(Over over, std::int64_t (&out)[3]) const;
    CArticSelSpan GatherTimes(Over over) const;
    // The selection's three times into the manager; 1 when one failed.
    int SetSelTimes(Over over);
    int StoreSelTimes(const CArticSelSpan& times);
    int CopySelection(CKPXManager* facade, const PosList* list);
    // Copies list into the selection and takes the references of its blocks and events.
    void TakeSelection(const PosList* list);
    int SetEvntCh(bool byEvent);
    int EmptyPortCh(CArticPrefSep* sep, std::uint32_t portCount, std::uint32_t* port, std::uint32_t* ch,
                    bool skipMuted);

    CKPXManager* m_facade;  // not owned
    std::unique_ptr<PosList> m_blkPosList;
    std::unique_ptr<PosList> m_selPosList;
    // The selection's blocks and events as they were when it was copied, in its order: what
    // DeleteSelectEvent and DeleteSelectBlock remove.
    struct SelRef {
        MpItemRef block;
        MpItemRef event;
    };
    std::vector<SelRef> m_selRefs;
    std::int64_t m_firstNoteOnTime = 0;
    std::int64_t m_firstEventTime = 0;
    std::int64_t m_lastEventTime = 0;
    int m_voiceState = 0;
    std::unique_ptr<CArticArrayCh> m_origArrayCh;
    std::unique_ptr<CArticArrayCh> m_usedArrayCh;
    std::unique_ptr<CArticArrayCh> m_clientArrayCh;
    int m_initSep = 1;
    int m_pbExist = 0;
    char m_selMode = 0;
    char m_transMode = 0;
    std::unique_ptr<OutEvntList> m_outEvntList;
    int m_isMaster = 0;
    int m_isMeas = 0;
    qv::Position m_measTrk = nullptr;
    qv::Position m_measBlk = nullptr;
    qv::Position m_measEvnt = nullptr;
    int m_isTempo = 0;
    qv::Position m_tempoTrk = nullptr;
    qv::Position m_tempoBlk = nullptr;
    qv::Position m_tempoEvnt = nullptr;
    std::uint32_t m_clientBeatMul = 2;
    int m_seqTrkNo = -1;
    PosList* m_outSeqList = nullptr;  // deleted with its positions at destruction
    std::unique_ptr<PosList> m_patternPosList;
    std::unique_ptr<TimeRangeList> m_timeRangeList;
    std::unique_ptr<CArticMpLock> m_mpLock;
    // Voice set-up state of the current block.
    std::int64_t m_firstEvntTime = 0;
    int m_firstEvntFound = 0;
    int m_bselMsbWritten = 0;
    int m_bselLsbWritten = 0;
    int m_pgWritten = 0;
};
