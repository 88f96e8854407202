// A hand-built host song served to the engine with a conversion driver double as the running
// procedure: host times through the facade, the preference setting, the request, the
// processing settings and the flags and lists a selection scan would fill, all set by the
// test. Used by the tests of the editor bridge's conversion, voice set-up and write-back.
#pragma once

#include "edit/CPgBsel.h"
#include "edit/CVeloSens.h"
#include "engine/CArticDriver.h"
#include "testing/ServedHostSong.h"
#include "work/CQVConvPrm.h"

#include <memory>

namespace qvtest {

class DriverDouble : public CArticDriver {
public:
    explicit DriverDouble(CKPXManager* facade, CArticPref* pref) : m_time(facade), m_pref(pref) {}
    void StepProgress(int) override { ++progress; }
    int LoadExpEvnt(const qv::ByteString&, std::uint32_t, CArticRulExpTrkView*, CArticRulExpBlkView*) override
    {
        return 1;
    }
    int TimeConvert(std::int64_t time, _MPTIME_FORMAT from, std::uint32_t fromFlag, std::int64_t* out,
                    _MPTIME_FORMAT to, std::uint32_t toFlag) override
    {
        return m_time.TimeConvert(time, from, fromFlag, out, to, toFlag);
    }
    int TimeToMeas(std::int64_t time, _MPTIME_FORMAT format, std::uint32_t flag, std::uint32_t* meas,
                   std::uint32_t* beat, std::uint32_t* tick) override
    {
        return m_time.TimeToMeas(time, format, flag, meas, beat, tick);
    }
    int MeasToTime(std::uint32_t meas, std::uint32_t beat, std::uint32_t tick, std::int64_t* out,
                   _MPTIME_FORMAT format, std::uint32_t flag) override
    {
        return m_time.MeasToTime(meas, beat, tick, out, format, flag);
    }
    int GetTimeBase(int* out) override
    {
        *out = 960;
        return 1;
    }
    CArticPref* GetArticPref() override { return m_pref; }
    CArticPrefSetting* GetPrefSetting() override { return m_pref ? m_pref->GetSetting() : nullptr; }
    int GetNotPrepared() const override { return notPrepared; }
    int GetConvPending() const override { return convPending; }
    int GetPbInUse() const override { return pbInUse; }
    CVeloSens* GetVeloSens() override { return veloSens.get(); }
    CPgBsel* GetPgBsel() override { return pgBsel.get(); }
    int GetProcKind() const override { return prm.m_procKind; }
    int GetProcMode() const override { return procMode; }
    std::uint8_t GetProcFlag() const override { return prm.m_procFlag; }
    int GetResolution() const override { return prm.m_resolution; }
    CQVConvPrm& GetConvPrm() override { return prm; }
    CArticProc* GetArticProc() const override { return articProc; }

    CQVConvPrm prm;
    int notPrepared = 0;
    int convPending = 0;
    int pbInUse = 0;
    int procMode = 2;
    int progress = 0;
    CArticProc* articProc = nullptr;
    std::unique_ptr<CVeloSens> veloSens;
    std::unique_ptr<CPgBsel> pgBsel;

private:
    FacadeTimeView m_time;
    CArticPref* m_pref;
};

// ServedHostSong with the driver double running.
struct DrivenHostSong : ServedHostSong {
    DrivenHostSong() { CArticEditorUtil::SetView(&driver); }
    DriverDouble driver{&facade, &pref};
};

} // namespace qvtest
