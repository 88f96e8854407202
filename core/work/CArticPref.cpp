/*
 * Stores preference values in three parts under one root, and derives a device number and a rank
 * for each named port. The root creates the parts with a pointer back to itself; copying one root
 * to another goes part by part and leaves those pointers alone. Port names and ids arrive as
 * parallel lists, and UpdatePortInfo must follow a change to either, as it rebuilds the port
 * objects from both. Slots hold positions in the id array rather than ids.
 */
#include "work/CArticPref.h"

#include "base/Cp932.h"
#include "work/CArticPortInfo.h"
#include "work/CArticUtil.h"

#include <cstring>

// ---- CArticPrefSetting ----------------------------------------------------------------------

CArticPrefSetting::CArticPrefSetting(CArticPref* pref) : m_pref(pref)
{
    Initialize();
}

// Fields are copied by hand, so a new one has to be added both here and in Initialize, or it keeps
// its old value.
CArticPrefSetting& CArticPrefSetting::operator=(const CArticPrefSetting& src)
{
    if (this == &src) return *this;
    CArticPref* pref = m_pref;
    m_wrkReNum = src.m_wrkReNum;
    m_wrkMerge = src.m_wrkMerge;
    m_wrkMstr = src.m_wrkMstr;
    m_wrkTempo = src.m_wrkTempo;
    m_wrkMstrConv = src.m_wrkMstrConv;
    m_wrkVceOutput = src.m_wrkVceOutput;
    m_initSep = src.m_initSep;
    m_blkEvntPriority = src.m_blkEvntPriority;
    m_exiFile = src.m_exiFile;
    m_tad = src.m_tad;
    m_veloMusi = src.m_veloMusi;
    m_veloLimit = src.m_veloLimit;
    m_velo = src.m_velo;
    m_defBlkName = src.m_defBlkName;
    m_wrkPath = src.m_wrkPath;
    m_exiPath = src.m_exiPath;
    m_exiFileName = src.m_exiFileName;
    m_rulPath = src.m_rulPath;
    // Copied as a plain field: unlike SetLibPath, this leaves the process-wide library folder as
    // it was.
    m_libPath = src.m_libPath;
    m_allWrk = src.m_allWrk;
    m_vupDlg = src.m_vupDlg;
    m_delGrace = src.m_delGrace;
    m_pbWhiten = src.m_pbWhiten;
    m_initCc = src.m_initCc;
    m_keepCont = src.m_keepCont;
    m_convPg = src.m_convPg;
    m_articSuite = src.m_articSuite;
    m_pref = pref;
    return *this;
}

void CArticPrefSetting::Initialize()
{
    m_wrkReNum = 1;
    m_wrkMerge = 1;
    m_wrkMstr = 0;
    m_wrkTempo = 1;
    m_wrkMstrConv = 1;
    m_wrkVceOutput = 1;
    m_initSep = 1;
    m_blkEvntPriority = 0;
    m_exiFile = 0;
    m_tad = 0;
    m_veloMusi = 0;
    m_veloLimit = 0;
    m_velo = 10;
    m_defBlkName = "ZadIziriz";
    m_wrkPath.clear();
    m_exiPath.clear();
    m_exiFileName.clear();
    m_rulPath.clear();
    m_libPath.clear();
    m_allWrk = 0;
    m_vupDlg = 0;
    m_delGrace = 1;
    m_pbWhiten = 0;
    m_initCc = 0;
    m_keepCont = 1;
    m_convPg = 0;
    m_articSuite = 0;
}

int CArticPrefSetting::GetPref(CArticPref** out)
{
    if (!m_pref) return 0;
    if (out) *out = m_pref;
    return 1;
}

CArticPref* CArticPrefSetting::GetPref() { return m_pref; }

void CArticPrefSetting::SetLibPath(qv::ByteString v)
{
    m_libPath = std::move(v);
    // Reads the member because v has already been moved from.
    CArticUtil::SetLibPath(m_libPath.c_str());
}

// ---- CArticPrefFngr -------------------------------------------------------------------------

CArticPrefFngr::CArticPrefFngr(CArticPref* pref) : m_pref(pref)
{
    Initialize();
}

CArticPrefFngr& CArticPrefFngr::operator=(const CArticPrefFngr& src)
{
    if (this == &src) return *this;
    m_mode = src.m_mode;
    m_hiPos = src.m_hiPos;
    m_cord = src.m_cord;
    m_phsLen = src.m_phsLen;
    m_pile = src.m_pile;
    m_chok = src.m_chok;
    std::memcpy(m_key, src.m_key, sizeof m_key);
    return *this;
}

void CArticPrefFngr::Initialize()
{
    m_mode = 1;
    m_hiPos = 10;
    m_cord = 1;
    m_phsLen = 230;
    m_pile = 10;
    m_chok = 1;
    // InitOpenKey fills only as many slots as the mode has strings, so the rest are cleared first.
    // Mode 1 gives 64, 59, 55, 50, 45, 40, 0, 0.
    std::memset(m_key, 0, sizeof m_key);
    InitOpenKey(m_mode);
}

void CArticPrefFngr::InitOpenKey(int mode)
{
    static const std::uint8_t kMode0[] = {57, 50, 43, 36};
    static const std::uint8_t kMode1[] = {64, 59, 55, 50, 45, 40};
    static const std::uint8_t kMode2[] = {55, 50, 45, 40};
    static const std::uint8_t kMode3[] = {43, 38, 33, 28};
    const std::uint8_t* notes = nullptr;
    std::size_t count = 0;
    switch (mode) {
    case 0: notes = kMode0; count = sizeof kMode0; break;
    case 1: notes = kMode1; count = sizeof kMode1; break;
    case 2: notes = kMode2; count = sizeof kMode2; break;
    case 3: notes = kMode3; count = sizeof kMode3; break;
    default: return;
    }
    // The entries are single bytes, so sizeof gives the number of notes. Slots past count keep
    // their contents: mode 0 after mode 1 leaves 57, 50, 43, 36, 45, 40, 0, 0.
    std::memcpy(m_key, notes, count);
}

void CArticPrefFngr::InitOpenKey() { InitOpenKey(m_mode); }

int CArticPrefFngr::GetPref(CArticPref** out)
{
    if (!m_pref) return 0;
    if (out) *out = m_pref;
    return 1;
}

CArticPref* CArticPrefFngr::GetPref() { return m_pref; }

// ---- CArticPrefSep --------------------------------------------------------------------------

CArticPrefSep::CArticPrefSep(CArticPref* pref) : m_pref(pref)
{
    Initialize();
}

CArticPrefSep::~CArticPrefSep()
{
    DeletePortInfo();
}

CArticPrefSep& CArticPrefSep::operator=(const CArticPrefSep& src)
{
    // Needed for more than speed: on self-assignment DeletePortInfo would destroy the objects
    // about to be copied.
    if (this == &src) return *this;
    m_portNames = src.m_portNames;
    DeletePortInfo();
    for (const CArticPortInfo* info : src.m_portInfo)
        if (info) m_portInfo.AddTail(new CArticPortInfo(*info));
    m_portIds = src.m_portIds;
    m_process = src.m_process;
    m_gen = src.m_gen;
    std::memcpy(m_port, src.m_port, sizeof m_port);
    std::memcpy(m_ch, src.m_ch, sizeof m_ch);
    return *this;
}

// The list holds bare pointers owned by this object, so emptying it after the deletes leaves none
// dangling for the destructor.
void CArticPrefSep::DeletePortInfo()
{
    for (CArticPortInfo* info : m_portInfo) delete info;
    m_portInfo.RemoveAll();
}

void CArticPrefSep::Initialize()
{
    m_portNames.RemoveAll();
    DeletePortInfo();
    m_portIds.clear();
    m_process = 0;
    m_gen = 0;
    std::memset(m_port, 0, sizeof m_port);
    std::memset(m_ch, 0, sizeof m_ch);
}

int CArticPrefSep::UsedPortCh1(std::uint32_t port, std::uint32_t ch)
{
    // m_gen can hold up to 255, so the loop also stops at 12, the size of both arrays.
    for (int slot = 0; slot < m_gen && slot < 12; ++slot)
        if (m_port[slot] == port && m_ch[slot] == ch) return 1;
    return 0;
}

int CArticPrefSep::UsedPortCh2(std::uint32_t portId, std::uint32_t ch)
{
    if (m_gen == 0) return 0;
    return UsedPortCh1(GetPort(portId), ch);
}

int CArticPrefSep::GetPref(CArticPref** out)
{
    if (!m_pref) return 0;
    if (out) *out = m_pref;
    return 1;
}

CArticPref* CArticPrefSep::GetPref() { return m_pref; }

int CArticPrefSep::GetPortList(qv::StringList** out)
{
    if (out) *out = &m_portNames;
    return 1;
}

qv::StringList* CArticPrefSep::GetPortList() { return &m_portNames; }
CArticPrefSep::PortInfoList* CArticPrefSep::GetPortInfoList() { return &m_portInfo; }

int CArticPrefSep::GetPortIDArray(std::uint32_t** out)
{
    if (m_portIds.empty()) return 0;
    if (out) *out = m_portIds.data();
    return 1;
}

std::uint32_t* CArticPrefSep::GetPortIDArray() { return m_portIds.empty() ? nullptr : m_portIds.data(); }

// The argument's type picks the overload: unsigned is a port id, signed is a slot number. A result
// of 0 can mean either the first entry or no match.
std::uint32_t CArticPrefSep::GetPort(std::uint32_t portId)
{
    std::uint32_t index = 0;
    for (std::size_t i = 0; i < m_portIds.size(); ++i)
        if (m_portIds[i] == portId) index = static_cast<std::uint32_t>(i);
    return index;
}

std::uint32_t CArticPrefSep::GetPort(int slot) { return m_port[slot]; }

// A slot may still hold an index from a longer id array, which yields 0 here. The slot itself must
// be 0 to 11.
std::uint32_t CArticPrefSep::GetPortID(int slot)
{
    std::uint32_t index = m_port[slot];
    return index < m_portIds.size() ? m_portIds[index] : 0;
}

std::uint32_t CArticPrefSep::GetOnlyPortID(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_portIds.size()) return 0;
    return m_portIds[static_cast<std::size_t>(index)];
}

// Null keeps the present names, whereas SetPortIDArray empties the ids when given null.
void CArticPrefSep::SetPortList(const qv::StringList* names)
{
    if (!names) return;
    m_portNames = *names;
}

void CArticPrefSep::SetPortIDArray(const std::uint32_t* ids, int count)
{
    m_portIds.clear();
    if (!ids || count <= 0) return;
    m_portIds.assign(ids, ids + count);
}

void CArticPrefSep::ResetPorts(const qv::StringList* names, const std::uint32_t* ids, int count)
{
    SetPortList(names);
    SetPortIDArray(ids, count);
    UpdatePortInfo();
}

// As in GetPort, the last duplicate wins, but an unknown id leaves the slot as it was.
void CArticPrefSep::SetPortID(int slot, std::uint32_t portId)
{
    for (std::size_t i = 0; i < m_portIds.size(); ++i)
        if (m_portIds[i] == portId) m_port[slot] = static_cast<std::uint32_t>(i);
}

// The order matters: the second step fills in the objects that the first creates.
void CArticPrefSep::UpdatePortInfo()
{
    UpdatePortName();
    UpdatePortDevice();
}

void CArticPrefSep::UpdatePortName()
{
    DeletePortInfo();
    for (const qv::ByteString& name : m_portNames) {
        auto* info = new CArticPortInfo;
        info->SetName(name);
        m_portInfo.AddTail(info);
    }
}

namespace {

// Ports whose keys match count as one device. A name starting with the group prefix is cut to
// those ten bytes; others lose their last byte, so "Dev 1" and "Dev 2" both give "Dev ". Callers
// rule out empty names first, as size() - 1 would wrap around.
qv::ByteString DeviceKey(const qv::ByteString& name)
{
    static const char kGroupPrefix[] = "TAVELO ZHN";
    constexpr std::size_t kPrefixLen = sizeof kGroupPrefix - 1;
    if (name.compare(0, kPrefixLen, kGroupPrefix) == 0 && name.size() >= kPrefixLen)
        return name.substr(0, kPrefixLen);
    return name.substr(0, name.size() - 1);
}

} // namespace

// Two passes: the first hands out device numbers in order of first appearance, the second ranks
// ports within a device. "Dev 2", "Dev 1", "Other" get devices 0, 0, 1 and ranks 1, 0, 0.
void CArticPrefSep::UpdatePortDevice()
{
    std::vector<CArticPortInfo*> infos;
    for (CArticPortInfo* info : m_portInfo)
        if (info) infos.push_back(info);
    std::vector<qv::ByteString> keys(infos.size());
    std::uint32_t nextDevice = 0;
    for (std::size_t k = 0; k < infos.size(); ++k) {
        CArticPortInfo* info = infos[k];
        // Ids pair with names by position; a name beyond the end of the id array gets 0.
        info->SetPortID(k < m_portIds.size() ? m_portIds[k] : 0);
        const qv::ByteString& name = info->GetName();
        if (name.empty()) {
            info->SetDevice(nextDevice++);
            info->SetRank(0);
            continue;
        }
        keys[k] = DeviceKey(name);
        bool found = false;
        // The index is unsigned, so it is tested before the decrement; it walks from k - 1 down to
        // 0.
        for (std::size_t j = k; j-- > 0;) {
            // A one-byte name also has an empty key, so without the name test it would join a
            // nameless port.
            if (!infos[j]->GetName().empty() && keys[j] == keys[k]) {
                info->SetDevice(infos[j]->GetDevice());
                found = true;
                break;
            }
        }
        if (!found) info->SetDevice(nextDevice++);
    }
    // Rank is the number of ports on the same device whose names compare lower, so equal names
    // share a rank.
    for (std::size_t k = 0; k < infos.size(); ++k) {
        const qv::ByteString& name = infos[k]->GetName();
        std::uint32_t rank = 0;
        if (!name.empty()) {
            for (std::size_t j = 0; j < infos.size(); ++j) {
                if (j == k || infos[j]->GetName().empty() || DeviceKey(infos[j]->GetName()) != keys[k]) continue;
                if (qv::Cp932::Compare(infos[j]->GetName(), name) < 0) ++rank;
            }
        }
        infos[k]->SetRank(rank);
    }
}

// ---- CArticPref -----------------------------------------------------------------------------

CArticPref::CArticPref()
    : m_setting(std::make_unique<CArticPrefSetting>(this)),
      m_fngr(std::make_unique<CArticPrefFngr>(this)),
      m_sep(std::make_unique<CArticPrefSep>(this))
{
    Initialize();
}

CArticPref::~CArticPref() = default;

CArticPref& CArticPref::operator=(const CArticPref& src)
{
    if (this == &src) return *this;
    if (m_setting && src.m_setting) *m_setting = *src.m_setting;
    if (m_fngr && src.m_fngr) *m_fngr = *src.m_fngr;
    if (m_sep && src.m_sep) *m_sep = *src.m_sep;
    return *this;
}

void CArticPref::Initialize()
{
    if (m_setting) m_setting->Initialize();
    if (m_fngr) m_fngr->Initialize();
    if (m_sep) m_sep->Initialize();
}

int CArticPref::GetSetting(CArticPrefSetting** out)
{
    if (!m_setting) return 0;
    if (out) *out = m_setting.get();
    return 1;
}

CArticPrefSetting* CArticPref::GetSetting() { return m_setting.get(); }

int CArticPref::GetFngr(CArticPrefFngr** out)
{
    if (!m_fngr) return 0;
    if (out) *out = m_fngr.get();
    return 1;
}

CArticPrefFngr* CArticPref::GetFngr() { return m_fngr.get(); }

int CArticPref::GetSep(CArticPrefSep** out)
{
    if (!m_sep) return 0;
    if (out) *out = m_sep.get();
    return 1;
}

CArticPrefSep* CArticPref::GetSep() { return m_sep.get(); }

void CArticPref::SetSetting(CArticPrefSetting* setting)
{
    // Resetting to the pointer already held would delete the object and keep its address. The new
    // part's root link is not set here, so its creator must do that.
    if (setting != m_setting.get()) m_setting.reset(setting);
}

void CArticPref::SetFngr(CArticPrefFngr* fngr)
{
    if (fngr != m_fngr.get()) m_fngr.reset(fngr);
}

void CArticPref::SetSep(CArticPrefSep* sep)
{
    if (sep != m_sep.get()) m_sep.reset(sep);
}
