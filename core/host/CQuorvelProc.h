// The conversion driver: runs one channel's conversion between the library interface and the
// engine.
//
// It owns the rule-driven front (CArticProc, created at the first attach), the staged front
// (CArticCoreMN, created or deleted by each attach), the per-channel
// request record, the host positions of the selection and the multi-part parameter lists the
// selection scan collects; it reaches the song only through the document's host-service
// facade. While a conversion runs it is the editor bridge's running procedure, and the engine
// calls back into it (CArticDriver) for time and measure conversion, the time base, the
// preferences and the expression lines the rules emit. Failures it detects itself are stored
// in its error text.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"
#include "engine/CArticDriver.h"
#include "engine/CArticSelSpan.h"
#include "work/CQVConvPrm.h"

#include <cstdint>
#include <memory>

class CArticCoreMN;
class CArticPos;
class CArticProc;
class CArticWrk;
class CKPXManager;
class CQuorvelDoc;

class CQuorvelProc : public qv::Object, public CArticDriver {
    QV_DECLARE_CLASS(CQuorvelProc)
public:
    using PosList = qv::PtrList<CArticPos>;  // owns its positions

    CQuorvelProc();
    CQuorvelProc(const CQuorvelProc&) = delete;
    CQuorvelProc& operator=(const CQuorvelProc&) = delete;
    // Clears and deletes the front, releases the lists and leaves the bridge if it runs there.
    ~CQuorvelProc() override;

    // ---- Attaching ------------------------------------------------------------------------
    // At the first attach only: creates the front on the current host services and presets
    // its preferences.
    void PresetPreference();
    // Keeps the host services and hands them to the fronts and the program/bank list (a staged
    // front made on an earlier document's services takes the new ones).
    void SetManager(CKPXManager* facade);
    // true: creates the staged front on the host services when there is none; false deletes it.
    void SetCoreMN(bool withStagedFront);
    // The host's port names (narrowed, "NO PORT" shown as "---") and ids to the bridge's
    // separation preference; an empty list without host services.
    void ResetPortName();
    // Beat resolution in engine ticks; also the front's rule grouping time.
    void SetResolution(int ticks);
    // True when the five template phrase files exist under the front's library folder, their
    // names matched exactly.
    bool CheckLibFiles() const;

    // ---- The run (CQuorvelProcRun.cpp) ----------------------------------------------------
    // One channel's whole conversion on the document, whose blocks of the channel are
    // selected: preparation, rules, expressions, staged conversion and write-back, then room
    // for the set-up events before the first note. 0, or 1 with the error text set. Without
    // rule lines "algorithm error!" goes to the message sink and the song stays unchanged (0).
    int Run(CQuorvelDoc* doc);
    // Marks a conversion as asked for; the library interface sets it before each run.
    void SetConvPending(int v) { m_convPending = v; }
    // The port and channel of the first selected host track (or of the working model's first
    // part track); port 1, channel 0 when there is none.
    void GetTargetPortCh(std::uint32_t* port, std::uint32_t* ch) const;
    // The staged conversion of the run's expressions and the room before the first note.
    void ConvertStage(CQuorvelDoc* doc);

    // ---- Called back by the engine --------------------------------------------------------
    // 1 when the host answers a non-negative code, 0 otherwise or without host services.
    int TimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromFlag, std::int64_t* out,
                    _MPTIME_FORMAT to, std::uint32_t toFlag) override;
    int TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t flag, std::uint32_t* meas,
                   std::uint32_t* beat, std::uint32_t* tick) override;
    int MeasToTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                   _MPTIME_FORMAT format, std::uint32_t flag) override;
    int GetTimeBase(int* out) override;
    CArticPref* GetArticPref() override;
    CArticPrefSetting* GetPrefSetting() override;
    // Forwards to the front's loader: 1 without front or loader.
    int LoadExpEvnt(const qv::ByteString& line, std::uint32_t evntNo, CArticRulExpTrkView* trk,
                    CArticRulExpBlkView* blk) override;
    int LoadExpLine(CArticRulExpLine& line, std::uint32_t evntNo, CArticRulExpTrkView* trk,
                    CArticRulExpBlkView* blk) override;
    void StepProgress(int) override {}

    // ---- Read by the engine ---------------------------------------------------------------
    int GetNotPrepared() const override { return m_notPrepared; }
    int GetConvPending() const override { return m_convPending; }
    int GetPbInUse() const override { return m_pbInUse; }
    CVeloSens* GetVeloSens() override { return m_veloSens.get(); }
    CPgBsel* GetPgBsel() override { return m_pgBsel.get(); }
    int GetProcKind() const override { return m_procKind; }
    int GetProcMode() const override { return m_procMode; }
    std::uint8_t GetProcFlag() const override { return m_procFlag; }
    int GetResolution() const override { return m_resolution; }
    CQVConvPrm& GetConvPrm() override { return m_prm; }

    CArticProc* GetArticProc() const override { return m_articProc.get(); }
    CArticCoreMN* GetCoreMN() const { return m_coreMN.get(); }
    CKPXManager* GetManager() const { return m_facade; }
    const qv::ByteString& GetErrorText() const { return m_errorText; }

    // ---- Preparation of a run (CQuorvelProcPrepare.cpp) ------------------------------------
    // Processing mode 2, then kind, flag and rule lines of the request.
    void TakeConvPrm();
    // Registers the driver, the front's manager and preferences with the bridge, reads the
    // time base, then builds the working model from the song's selection and its expression
    // skeleton in the front. 0 done; 1 with the error text set (none without front).
    int Prepare();
    // The selection mode (0 blocks, 1 events) or -1 nothing selected (or a failed host
    // query), -2 several tracks, -3 a selected block without notes. Collects the selected
    // events, their time range, the off-centre pitch bends, the part parameters and the times
    // of the selected blocks' events.
    int ScanSelection();
    // Rebuilds the position list for the mode: 0, or 1 when a host query failed.
    int MakePosList(int mode);
    const PosList* GetPosList() const { return m_posList.get(); }
    const qv::StringList* GetRulLines() const { return m_rulLines; }

private:
    // The preparation's steps; each failure stores its text.
    std::unique_ptr<CArticWrk> HostToWrk();
    // Run's steps up to the end of the staged conversion: true when they all ran.
    bool RunSteps(CQuorvelDoc* doc);
    int WrkToExp(std::unique_ptr<CArticWrk> wrk);
    void ScanPartParam(const tagMPEVENT& e, const _MPPOSITION& pos, std::uint16_t channelMask);
    void Report(const char* text) { m_errorText = text; }

    qv::ByteString m_errorText;
    CKPXManager* m_facade = nullptr;  // not owned
    std::unique_ptr<CArticProc> m_articProc;
    std::unique_ptr<CArticCoreMN> m_coreMN;
    int m_notPrepared = 1;
    int m_convPending = 1;
    int m_pbInUse = 0;
    std::unique_ptr<PosList> m_posList;
    std::unique_ptr<PosList> m_selEvntList;
    CQVConvPrm m_prm;
    std::unique_ptr<CVeloSens> m_veloSens;
    std::unique_ptr<CPgBsel> m_pgBsel;
    int m_procKind = 0;
    int m_procMode = 0;
    int m_resolution = 480;
    std::uint8_t m_procFlag = 1;
    qv::StringList* m_rulLines = nullptr;  // the request's, not owned
    std::int64_t m_selStart = 0;           // selected time range, engine ticks
    std::int64_t m_selEnd = 0;
    CArticSelSpan m_selBlockTimes;  // over the selected blocks' events, from ScanSelection
};
