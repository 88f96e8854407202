// The rule-driven processing front.
//
// The conversion driver creates one when it is first attached to a document's host services
// and keeps it for every channel. It owns the rule side's working model and its backup, the
// expression tree, the rule container, the managers that work on them (loader, time ranges,
// expression listings, rule loop, editor manager), the preferences and three text lists, and
// registers its editor manager and preferences with the editor bridge. Per channel the
// driver clears it, hands it the channel's working model and expression skeleton (Replace),
// loads the rule lines (LoadRul_Reset, LoadRul) and lets the rules create expressions
// (CreateAll). Statuses are 0 for success; queries answer 0 when the object asked is missing.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/SpareLines.h"
#include "engine/CArticModels.h"

#include <cstdint>
#include <memory>

template <class T>
class CArticCells;
class CArticCreExpMgr;
class CArticEditorMgr;
class CArticExp;
class CArticExpMgr;
class CArticLoadMgr;
class CArticPos;
class CArticPref;
class CArticRul;
class CArticRulProc;
class CArticSelSpan;
class CArticRulTimeView;
class CArticTimeMgr;
class CArticWrk;
class CKPXManager;
class CQVConvPrm;

class CArticProc : public CArticModels {
    QV_DECLARE_CLASS(CArticProc)
public:
    using PosList = qv::PtrList<CArticPos>;

    // Empties the phrase-file cache and the error store, creates the models, the preferences
    // (registered with the bridge) and the managers (the editor manager registered with the
    // bridge), and seeds the random generator from the clock.
    CArticProc(CKPXManager* facade, CArticRulProc* proc);
    CArticProc(const CArticProc&) = delete;
    CArticProc& operator=(const CArticProc&) = delete;
    // Deletes what it owns, the bridge registrations, the phrase-file cache and the error store.
    ~CArticProc() override;

    // ---- Links and modes ------------------------------------------------------------------
    // Hands the facade to the editor manager and the rule container.
    virtual void SetCEditor(CKPXManager* facade);
    virtual int GetCEditor(CKPXManager** out) const;
    virtual CKPXManager* GetCEditor() const { return m_facade; }
    virtual int SetPosList(const PosList* list);
    // InitSep to the editor manager, then its event or block selection by the selection mode.
    virtual int SetPosList(CKPXManager* facade, const PosList* list);
    // The same, a block selection taking the times its caller gathered over the selected blocks.
    int SetPosListWithTimes(CKPXManager* facade, const PosList* list, const CArticSelSpan& times);
    // The editor manager's all-blocks list; voice state 1 when it succeeds.
    virtual int SetBlkPosList();
    virtual int GetVoiceState() const;
    virtual void SetVoiceState(int v);
    virtual int GetSelTrk(qv::Position* trackIds, int* indexes, int capacity) const;
    virtual int DeleteSelectEvent();
    virtual int DeleteSelectBlock();
    // CArticEditorMgr::SelBlocksOrdinary of the manager DeleteSelectBlock uses (false without).
    virtual bool SelBlocksOrdinary();
    virtual char GetSelMode() const { return m_selMode; }
    virtual void SetSelMode(char v) { m_selMode = v; }
    virtual char GetTransMode() const { return m_transMode; }
    virtual void SetTransMode(char v) { m_transMode = v; }
    virtual int GetIsFirst() const { return m_isFirst; }
    virtual void SetIsFirst(int v) { m_isFirst = v; }
    virtual int GetCreate() const { return m_create; }
    virtual void SetCreate(int v) { m_create = v; }
    virtual const qv::ByteString& GetRulFileName() const { return m_rulFileName; }
    virtual void SetRulFileName(const qv::ByteString& name) { m_rulFileName = name; }

    // ---- Held objects (the models' getters and queries are CArticModels') -----------------
    virtual int GetTimeMgr(CArticTimeMgr** out) const;  // 1
    virtual CArticTimeMgr* GetTimeMgr() const { return m_timeMgr.get(); }
    virtual CArticCreExpMgr* GetCreExpMgr() const { return m_creExpMgr.get(); }
    virtual CArticLoadMgr* GetLoadMgr() const { return m_loadMgr.get(); }
    virtual CArticEditorMgr* GetEditorMgr() const { return m_editorMgr.get(); }
    virtual CArticExpMgr* GetExpMgr() const { return m_expMgr.get(); }
    virtual CArticRul* GetRul() const { return m_rul.get(); }
    virtual CArticRulProc* GetProcDialog() const { return m_proc; }
    virtual void SetProcDialog(CArticRulProc* proc) { m_proc = proc; }
    virtual qv::StringList* GetStrWrkList() const { return m_strWrk.get(); }
    virtual qv::StringList* GetStrExpList() const { return m_strExp.get(); }
    virtual qv::StringList* GetStrRulList() const { return m_strRul.get(); }
    // Replace a list; the front deletes the lists it holds.
    virtual void SetStrWrkList(qv::StringList* list) { m_strWrk.reset(list); }
    virtual void SetStrExpList(qv::StringList* list) { m_strExp.reset(list); }
    virtual void SetStrRulList(qv::StringList* list) { m_strRul.reset(list); }

    // ---- Queries -------------------------------------------------------------------------
    virtual int GetRulSetCount() const;
    // The set number of the index-th rule set; 0x7FFFFFFF when there is none.
    virtual std::uint32_t GetRulSetNo(int index) const;
    virtual qv::ByteString GetRulSetName(int index) const;
    virtual qv::ByteString GetRulSubName(int index) const;
    // The number of the index-th init unit; 0xFFFFFFFF when there is none.
    virtual std::uint32_t GetRulInitNo(int index) const;
    // "init1" or "init2"; empty for other numbers.
    virtual qv::ByteString GetRulInitName(int index) const;
    virtual int IsError() const;

    // ---- Text dumps (a failing dump shows its fixed text and the latest record) -----------
    // Through the expression manager, the set number of setIndex.
    virtual int GetWrkStrList(qv::StringList& out, int setIndex, int flag);
    virtual int GetWrkStrList(int trkIndex, int blkIndex, qv::StringList& out, int setIndex, int flag);
    // Straight from the work model (the form the Part gives a leading int).
    virtual int GetWrkStrListDirect(qv::StringList& out, int setIndex, int flag);
    virtual int GetWrkStrListDirect(int trkIndex, int blkIndex, qv::StringList& out, int setIndex, int flag);
    virtual int GetExpStrList(qv::StringList& out);
    virtual int GetExpStrList(int trkIndex, int blkIndex, qv::StringList& out);
    // The rule loop's expression-data text of this front's models.
    virtual int OutExpStrList(qv::StringList& out);
    virtual int GetErrStrList(qv::StringList& out);

    // ---- Status operations ----------------------------------------------------------------
    virtual int MergeWrkBlk();
    virtual int RenumberWrk();
    // Takes the pair (deleting the held ones unless they are the given ones) and hands it to
    // the managers and the rule container; the loader's CheckExp.
    virtual int Replace(CArticWrk* wrk, CArticExp* exp);
    // Gives the pair away (to the staged front, which converts it in place) and keeps an empty
    // one, handed to the managers and the rule container as Replace does, without the check.
    virtual void HandOverWrkExp(std::unique_ptr<CArticWrk>& wrk, std::unique_ptr<CArticExp>& exp);
    virtual int BackupWrk();
    virtual int RestoreProb();
    // Work text, expression text, then the expression check, under the load title.
    virtual int Load(const qv::StringList& wrkText, const qv::StringList& expText);
    virtual int LoadExp(const qv::StringList& expText);
    // Appends the request's rule lines to the rule text list and loads that list.
    virtual int LoadRul_Reset(CQVConvPrm& prm);
    // Loads the rule text list on this front's models, then resets the rule loop.
    virtual int LoadRul(const CQVConvPrm& prm);
    virtual int Create();
    virtual int Create(int rangeIndex);
    // Every rule set over the whole work model; the create flag is set in any case.
    virtual int CreateAll();
    virtual int Clear();
    virtual void ClearStrList();
    virtual void ClearAfterMidiCreate();

protected:
    virtual void CreateBuffer();
    virtual void DeleteBuffer();
    virtual void CreateManager();
    virtual void DeleteManager();
    virtual void CreatePreference();
    virtual void DeletePreference();

private:
    // Points the managers and the rule container at the held pair.
    void LinkModels();
    // Hands the InitSep setting to the editor manager; false without one.
    bool PassInitSep();
    // Shows a failed dump's fixed text and the latest record; passes result through.
    static int DumpResult(int result, const char* text);
    // Runs the rule loop on this front's models with the time range given, restoring its links.
    template <class Fn>
    int WithCreExpModels(CArticWrk* wrk, CArticExp* exp, CArticRul* rul, CArticRulTimeView* range, Fn fn);

    std::unique_ptr<CArticLoadMgr> m_loadMgr;
    std::unique_ptr<CArticTimeMgr> m_timeMgr;
    std::unique_ptr<CArticExpMgr> m_expMgr;
    std::unique_ptr<CArticCreExpMgr> m_creExpMgr;
    std::unique_ptr<CArticEditorMgr> m_editorMgr;
    CArticRulProc* m_proc;  // not owned: the driver
    std::unique_ptr<CArticRul> m_rul;
    std::unique_ptr<qv::StringList> m_strWrk;
    std::unique_ptr<qv::StringList> m_strExp;
    std::unique_ptr<qv::StringList> m_strRul;
    qv::SpareLines m_spareRul;  // m_strRul's cleared lines, refilled for the next channel
    qv::ByteString m_rulFileName;
    int m_create = 0;
    char m_selMode = 0;
    char m_transMode = 0;
    CKPXManager* m_facade;  // not owned
    int m_isFirst = 1;
};
