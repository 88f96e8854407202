// The engine's preferences, held in memory only.
//
// A root CArticPref owns three parts: CArticPrefSetting (conversion switches, numbers, names
// and folders), CArticPrefFngr (string-instrument fingering: mode, limits, open strings) and
// CArticPrefSep (port separation: the host's output ports, their devices and up to twelve
// port/channel slots). Each engine front creates its own root; the host's conversion driver
// and the engine front preset selected values.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticPortInfo;
class CArticPref;

// Conversion switches, numbers, names and folders.
class CArticPrefSetting : public qv::Object {
    QV_DECLARE_CLASS(CArticPrefSetting)

public:
    explicit CArticPrefSetting(CArticPref* pref = nullptr);
    // Copies every value; the link to the root stays.
    CArticPrefSetting& operator=(const CArticPrefSetting& src);

    virtual void Initialize();
    virtual int GetPref(CArticPref** out);
    virtual CArticPref* GetPref();
    virtual int GetWrkReNum() { return m_wrkReNum; }
    virtual int GetWrkMerge() { return m_wrkMerge; }
    virtual int GetWrkMstr() { return m_wrkMstr; }
    virtual int GetWrkTempo() { return m_wrkTempo; }
    virtual int GetWrkMstrConv() { return m_wrkMstrConv; }
    virtual int GetWrkVceOutput() { return m_wrkVceOutput; }
    virtual int GetInitSep() { return m_initSep; }
    virtual int GetBlkEvntPriority() { return m_blkEvntPriority; }
    virtual int GetExiFile() { return m_exiFile; }
    virtual int GetTAD() { return m_tad; }
    virtual int GetVeloMusi() { return m_veloMusi; }
    virtual int GetVeloLimit() { return m_veloLimit; }
    virtual int GetVelo() { return m_velo; }
    virtual qv::ByteString GetDefBlkName() { return m_defBlkName; }
    virtual qv::ByteString GetWrkPath() { return m_wrkPath; }
    virtual qv::ByteString GetExiPath() { return m_exiPath; }
    virtual qv::ByteString GetExiFileName() { return m_exiFileName; }
    virtual qv::ByteString GetRulPath() { return m_rulPath; }
    virtual qv::ByteString GetLibPath() { return m_libPath; }
    virtual int GetAllWrk() { return m_allWrk; }
    virtual int GetVupDlg() { return m_vupDlg; }
    virtual int GetDelGrace() { return m_delGrace; }
    virtual int GetPbWhiten() { return m_pbWhiten; }
    virtual int GetInitCc() { return m_initCc; }
    virtual int GetKeepCont() { return m_keepCont; }
    virtual int GetConvPg() { return m_convPg; }
    virtual int GetArticSuite() { return m_articSuite; }
    virtual void SetPref(CArticPref* pref) { m_pref = pref; }
    virtual void SetWrkReNum(int v) { m_wrkReNum = v; }
    virtual void SetWrkMerge(int v) { m_wrkMerge = v; }
    virtual void SetWrkMstr(int v) { m_wrkMstr = v; }
    virtual void SetWrkTempo(int v) { m_wrkTempo = v; }
    virtual void SetWrkMstrConv(int v) { m_wrkMstrConv = v; }
    virtual void SetWrkVceOutput(int v) { m_wrkVceOutput = v; }
    virtual void SetInitSep(int v) { m_initSep = v; }
    virtual void SetBlkEvntPriority(int v) { m_blkEvntPriority = v; }
    virtual void SetExiFile(int v) { m_exiFile = v; }
    virtual void SetTAD(int v) { m_tad = v; }
    virtual void SetVeloMusi(int v) { m_veloMusi = v; }
    virtual void SetVeloLimit(int v) { m_veloLimit = v; }
    virtual void SetVelo(int v) { m_velo = v; }
    virtual void SetDefBlkName(qv::ByteString v) { m_defBlkName = std::move(v); }
    virtual void SetWrkPath(qv::ByteString v) { m_wrkPath = std::move(v); }
    virtual void SetExiPath(qv::ByteString v) { m_exiPath = std::move(v); }
    virtual void SetExiFileName(qv::ByteString v) { m_exiFileName = std::move(v); }
    virtual void SetRulPath(qv::ByteString v) { m_rulPath = std::move(v); }
    // Also makes the folder the process-wide library folder.
    virtual void SetLibPath(qv::ByteString v);
    virtual void SetAllWrk(int v) { m_allWrk = v; }
    virtual void SetVupDlg(int v) { m_vupDlg = v; }
    virtual void SetDelGrace(int v) { m_delGrace = v; }
    virtual void SetPbWhiten(int v) { m_pbWhiten = v; }
    virtual void SetInitCc(int v) { m_initCc = v; }
    virtual void SetKeepCont(int v) { m_keepCont = v; }
    virtual void SetConvPg(int v) { m_convPg = v; }
    virtual void SetArticSuite(int v) { m_articSuite = v; }

private:
    CArticPref* m_pref;
    int m_wrkReNum = 1;
    int m_wrkMerge = 1;
    int m_wrkMstr = 0;
    int m_wrkTempo = 1;
    int m_wrkMstrConv = 1;
    int m_wrkVceOutput = 1;
    int m_initSep = 1;
    int m_blkEvntPriority = 0;
    int m_exiFile = 0;
    int m_tad = 0;
    int m_veloMusi = 0;
    int m_veloLimit = 0;
    int m_velo = 10;
    qv::ByteString m_defBlkName;
    qv::ByteString m_wrkPath;
    qv::ByteString m_exiPath;
    qv::ByteString m_exiFileName;
    qv::ByteString m_rulPath;
    qv::ByteString m_libPath;
    int m_allWrk = 0;
    int m_vupDlg = 0;
    int m_delGrace = 1;
    int m_pbWhiten = 0;
    int m_initCc = 0;
    int m_keepCont = 1;
    int m_convPg = 0;
    int m_articSuite = 0;
};

// Fingering of string instruments: mode, limits and the open-string notes.
class CArticPrefFngr : public qv::Object {
    QV_DECLARE_CLASS(CArticPrefFngr)

public:
    explicit CArticPrefFngr(CArticPref* pref = nullptr);
    CArticPrefFngr& operator=(const CArticPrefFngr& src);

    virtual void Initialize();
    // Writes the open strings of the mode from slot 0 on; other modes change nothing.
    virtual void InitOpenKey(int mode);
    virtual void InitOpenKey();
    virtual int GetPref(CArticPref** out);
    virtual CArticPref* GetPref();
    virtual int GetMode() { return m_mode; }
    virtual int GetHiPos() { return m_hiPos; }
    virtual int GetCord() { return m_cord; }
    virtual int GetPhsLen() { return m_phsLen; }
    virtual int GetPile() { return m_pile; }
    virtual int GetChok() { return m_chok; }
    virtual std::uint8_t GetKey(int index) { return m_key[index]; }
    virtual void SetPref(CArticPref* pref) { m_pref = pref; }
    virtual void SetMode(int v) { m_mode = v; }
    virtual void SetHiPos(int v) { m_hiPos = v; }
    virtual void SetCord(int v) { m_cord = v; }
    virtual void SetPhsLen(int v) { m_phsLen = v; }
    virtual void SetPile(int v) { m_pile = v; }
    virtual void SetChok(int v) { m_chok = v; }
    virtual void SetKey(int index, std::uint8_t note) { m_key[index] = note; }

private:
    CArticPref* m_pref;
    int m_mode = 1;
    int m_hiPos = 10;
    int m_cord = 1;
    int m_phsLen = 230;
    int m_pile = 10;
    int m_chok = 1;
    std::uint8_t m_key[8] = {};
};

// Port separation: the host's output ports, their devices and twelve port/channel slots.
class CArticPrefSep : public qv::Object {
    QV_DECLARE_CLASS(CArticPrefSep)

public:
    using PortInfoList = qv::PtrList<CArticPortInfo>;

    explicit CArticPrefSep(CArticPref* pref = nullptr);
    CArticPrefSep(const CArticPrefSep&) = delete;
    CArticPrefSep& operator=(const CArticPrefSep& src);
    ~CArticPrefSep() override;

    virtual void Initialize();
    // 1 when one of the first Gen slots holds this port index and channel.
    virtual int UsedPortCh1(std::uint32_t port, std::uint32_t ch);
    // As UsedPortCh1 for the index of a port id; 0 while Gen is 0.
    virtual int UsedPortCh2(std::uint32_t portId, std::uint32_t ch);
    virtual int GetPref(CArticPref** out);
    virtual CArticPref* GetPref();
    virtual int GetPortList(qv::StringList** out);
    virtual qv::StringList* GetPortList();
    virtual PortInfoList* GetPortInfoList();
    virtual int GetPortIDArray(std::uint32_t** out);
    virtual std::uint32_t* GetPortIDArray();
    virtual int GetProcess() { return m_process; }
    virtual std::uint8_t GetGen() { return m_gen; }
    // Index of the last array entry equal to the id; 0 when none.
    virtual std::uint32_t GetPort(std::uint32_t portId);
    // Port index held in a slot.
    virtual std::uint32_t GetPort(int slot);
    virtual std::uint32_t GetCh(int slot) { return m_ch[slot]; }
    virtual std::uint32_t GetPortID(int slot);
    virtual std::uint32_t GetOnlyPortID(int index);
    virtual void SetPref(CArticPref* pref) { m_pref = pref; }
    virtual void SetPortList(const qv::StringList* names);
    virtual void SetPortIDArray(const std::uint32_t* ids, int count);
    virtual void SetProcess(int v) { m_process = v; }
    virtual void SetGen(std::uint8_t v) { m_gen = v; }
    virtual void SetPort(int slot, std::uint32_t portIndex) { m_port[slot] = portIndex; }
    virtual void SetCh(int slot, std::uint32_t ch) { m_ch[slot] = ch; }
    virtual void SetPortID(int slot, std::uint32_t portId);

    int GetPortIDCount() const { return static_cast<int>(m_portIds.size()); }
    void UpdatePortInfo();
    // The host's port names and ids, then the port information rebuilt from them.
    void ResetPorts(const qv::StringList* names, const std::uint32_t* ids, int count);
    void UpdatePortName();
    void UpdatePortDevice();

private:
    void DeletePortInfo();

    CArticPref* m_pref;
    qv::StringList m_portNames;
    PortInfoList m_portInfo;
    std::vector<std::uint32_t> m_portIds;
    int m_process = 0;
    std::uint8_t m_gen = 0;
    std::uint32_t m_port[12] = {};
    std::uint32_t m_ch[12] = {};
};

// The preference root: owns the three parts.
class CArticPref : public qv::Object {
    QV_DECLARE_CLASS(CArticPref)

public:
    CArticPref();
    CArticPref(const CArticPref&) = delete;
    // Copies every value of the three parts.
    CArticPref& operator=(const CArticPref& src);
    ~CArticPref() override;

    virtual void Initialize();
    virtual int GetSetting(CArticPrefSetting** out);
    virtual CArticPrefSetting* GetSetting();
    virtual int GetFngr(CArticPrefFngr** out);
    virtual CArticPrefFngr* GetFngr();
    virtual int GetSep(CArticPrefSep** out);
    virtual CArticPrefSep* GetSep();
    // Replace a part; the root owns and deletes what it holds.
    virtual void SetSetting(CArticPrefSetting* setting);
    virtual void SetFngr(CArticPrefFngr* fngr);
    virtual void SetSep(CArticPrefSep* sep);

private:
    std::unique_ptr<CArticPrefSetting> m_setting;
    std::unique_ptr<CArticPrefFngr> m_fngr;
    std::unique_ptr<CArticPrefSep> m_sep;
};
