// The engine object of one staged conversion.
//
// It owns the working model, its backup, the expression tree, the flat expression block, the
// intermediate model, the part assignment, the preferences and the managers that load
// (CArticLoadMgr), convert (CArticExpMgr) and transfer (CArticTransMgr). The editor manager
// is the one registered with the editor bridge when the object is built: it is used, never
// created or deleted here. The staged front (CArticCoreMN) owns one and runs its pipeline
// steps (Copy, ReLink or Sort, Convert .. Convert3, TransferRep); each step records its title
// in the error store before it works. Missing parts never raise: queries answer 0, status
// operations 1.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "engine/CArticModels.h"

#include <cstdint>
#include <memory>
#include <vector>

template <class T>
class CArticCells;
class CArticArrayCh;
class CArticDriver;
class CArticEditorMgr;
class CArticExp;
class CArticExpBlk;
class CArticExpMgr;
class CArticLoadMgr;
class CArticPasn;
class CArticPasnCommon;
class CArticPasnData;
class CArticPos;
class CArticPref;
class CArticTransMgr;
class CArticWrk;
class CKPXManager;

class CArticCore : public CArticModels {
    QV_DECLARE_CLASS(CArticCore)
public:
    using PosList = qv::PtrList<CArticPos>;

    // Empties the phrase-file cache and the error store, creates the models, the part
    // assignment, the preferences and the managers (taking the bridge's editor manager), and
    // seeds the random generator.
    explicit CArticCore(CKPXManager* facade = nullptr);
    // The same over a working model and an expression tree handed in: they stay the caller's,
    // and only the models created here are deleted (construction kind 2).
    CArticCore(CKPXManager* facade, CArticWrk* wrk, CArticExp* exp);
    CArticCore(const CArticCore&) = delete;
    CArticCore& operator=(const CArticCore&) = delete;
    // Deletes what it owns (never a model handed in), then the phrase-file cache and the error
    // store.
    ~CArticCore() override;

    // 0 built without arguments, 1 with a facade, 2 with a facade and models handed in.
    int GetConstructionKind() const { return m_kind; }

    // ---- Links ----------------------------------------------------------------------------
    // Hands the facade to the transfer manager, the editor manager and the part assignment.
    virtual void SetCEditor(CKPXManager* facade);
    virtual int GetCEditor(CKPXManager** out) const;  // 1
    virtual CKPXManager* GetCEditor() const { return m_facade; }
    virtual void SetProcDialog(CArticDriver* proc) { m_proc = proc; }
    virtual CArticDriver* GetProcDialog() const { return m_proc; }
    // Copies the positions into the transfer manager's list and hands the list to the editor
    // manager's block selection.
    virtual int SetPosList(const PosList* list);
    virtual int GetPosList(PosList** out) const;  // 1
    virtual PosList* GetPosList() const;
    // The editor manager's all-blocks list; voice state 1 when it succeeds.
    virtual int SetBlkPosList();
    virtual int GetVoiceState() const;
    virtual void SetVoiceState(int v);

    // ---- Held objects (the models' getters and queries are CArticModels') -----------------
    virtual int GetMidWrk(CArticWrk** out) const;  // 0 for a null out
    virtual CArticWrk* GetMidWrk() const { return m_midWrk.get(); }
    virtual CArticEditorMgr* GetEditorMgr() const { return m_editorMgr; }
    virtual CArticExpMgr* GetExpMgr() const { return m_expMgr.get(); }
    virtual CArticLoadMgr* GetLoadMgr() const { return m_loadMgr.get(); }
    virtual CArticTransMgr* GetTransMgr() const { return m_transMgr.get(); }
    virtual CArticPasn* GetPasn() const { return m_pasn.get(); }

    // ---- Queries --------------------------------------------------------------------------
    // The intermediate model's time of (measure, beat, tick); 1 without it.
    virtual int GetMidEvntTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out) const;
    // The host positions the working block was written to; 1 without expression manager.
    virtual int GetMidTrkBlkPos(int trkIndex, int blkIndex, int* count, std::vector<qv::Position>& trkPos,
                                std::vector<qv::Position>& blkPos) const;
    virtual int IsError() const;
    virtual int LayerDone() const;

    // ---- Text dumps (a failing dump shows its fixed text and the latest record) -----------
    // The work model asked for set number 0x7FFFFFFF whatever setNo says (no rule results).
    virtual int GetWrkStrList(qv::StringList& out, int setNo, int flag);
    virtual int GetWrkStrList(int trkIndex, int blkIndex, qv::StringList& out, int setNo, int flag);
    virtual int GetMidStrList(qv::StringList& out);
    virtual int GetMidStrList(int trkIndex, int blkIndex, qv::StringList& out);
    virtual int GetExpStrList(qv::StringList& out);
    virtual int GetExpStrList(int trkIndex, int blkIndex, qv::StringList& out);
    virtual int GetErrStrList(qv::StringList& out);

    // ---- Forwarders with status (1 when the object they need is missing) -----------------
    virtual int MergeWrkBlk();
    virtual int RenumberWrk();
    virtual int SetFngrInfo(qv::StringList& lines);
    virtual int SetTrkSolo(int trackNo, int on);
    virtual void DelOutPos(qv::Position track, qv::Position block);
    virtual int PasnExp();
    // The intermediate block of that track's part-assignment record (out null first).
    virtual int GetPasnData(int trkIndex, int blkIndex, CArticPasnData** out) const;
    virtual int GetPasnCommon(CArticPasnCommon** out) const;
    // Separates the working model by string into target (CArticLoadMgr::Separate).
    virtual int Separate2(CArticWrk* target, char transMode, CArticArrayCh* usedCh, CArticArrayCh* clientCh);

    // ---- Separation and part-assignment preferences --------------------------------------
    virtual int ResetPortName(const qv::StringList* names, const std::uint32_t* ids, int count);
    // The twelve strings of the separation preference, by InitSep: 0 the tracks' ports and
    // channels; 1 or 2 a search for free pairs from the first track's; 1 for other values.
    virtual int ResetPrefSep(const qv::StringList* names, const std::uint32_t* ids, int count,
                             const std::uint32_t* trkPortIds, const std::uint32_t* trkChs);
    // Links the part assignment to the intermediate model and assigns the parts by InitSep.
    virtual int ResetPasnData(std::uint32_t portCount, std::uint32_t port, std::uint32_t ch, CArticArrayCh* usedCh,
                              CArticArrayCh* origCh, CArticArrayCh* clientCh, CArticArrayCh* newCh);

    // ---- Model handling -------------------------------------------------------------------
    // Takes the pair (deleting the held ones unless they are the given ones), hands it to the
    // loader and the expression manager and returns the loader's CheckExp.
    virtual int Replace(CArticWrk* wrk, CArticExp* exp);
    virtual int BackupWrk();
    virtual int BackupWrk(CArticWrk* target);
    // Rule results back from the backup, which is then cleared.
    virtual int RestoreProb();
    virtual int RestoreProb(CArticWrk* source);
    // Empties the models, the part assignment, the transfer positions and the phrase cache.
    virtual void Clear();
    // Empties the models and the part assignment, then the error store.
    virtual void Clear2nd();

    // ---- Reports --------------------------------------------------------------------------
    // Records text (kind 3, class "CArticCore"), shows the latest record in the error dialog,
    // and with alsoDetail and a detail records the detail as a kind 5 line.
    virtual void DispErrMsg(const qv::ByteString& text, const qv::ByteString& function, const qv::ByteString& detail,
                            int alsoDetail);

    // ---- Pipeline steps (each records its title first; 1 without its manager) -------------
    virtual int Load(const qv::StringList& wrkText, const qv::StringList& expText);
    virtual int LoadExp(const qv::StringList& expText);
    // PasnExp, CopyWrk, AssignWrk, all of them; the last failure.
    virtual int Copy();
    virtual int Sort(const qv::StringList& classNames);
    virtual int ReLink();
    virtual int Convert();
    virtual int ConvertCombine();
    virtual int Convert2();
    virtual int Convert3();
    // Tidy-up, then, when it succeeded, the write-back into the song.
    virtual int TransferRep(qv::Position* selTrack, qv::Position selBlock, int* selTrackIndexes);

protected:
    virtual void CreateBuffer();
    // Creates a work model and a tree only where the given one is not the held one; always the
    // backup, the flat block and the intermediate model.
    virtual void CreateBuffer(CArticWrk* wrk, CArticExp* exp);
    virtual void DeleteBuffer();
    virtual void CreateManager();
    virtual void DeleteManager();
    virtual void CreatePartAssign();
    virtual void DeletePartAssign();
    virtual void CreatePreference();
    virtual void DeletePreference();

    std::unique_ptr<CArticLoadMgr> m_loadMgr;
    std::unique_ptr<CArticExpMgr> m_expMgr;
    std::unique_ptr<CArticTransMgr> m_transMgr;

private:
    // Sets the cache and error store up, then the models, part assignment, preferences and
    // managers, and seeds the random generator.
    void Build();
    // Gives up holding a model that was handed in, without deleting it.
    void ReleaseHandedIn();
    // Empties the five models and the part assignment.
    void ClearModels();
    // A dump's result; a failure shows its fixed text with the latest record.
    static int DumpResult(int result, const char* text);
    // The expression manager's step: 1 without it, else title, then fn().
    template <class Fn>
    int ExpMgrStep(const char* title, Fn fn);

    CArticEditorMgr* m_editorMgr = nullptr;  // not owned: the bridge's
    std::unique_ptr<CArticExpBlk> m_flatBlk;
    std::unique_ptr<CArticWrk> m_midWrk;
    std::unique_ptr<CArticPasn> m_pasn;
    CArticDriver* m_proc = nullptr;  // not owned
    CKPXManager* m_facade;           // not owned
    int m_kind = 0;
    CArticWrk* m_handedWrk = nullptr;  // the caller's (kind 2)
    CArticExp* m_handedExp = nullptr;  // the caller's (kind 2)
};
