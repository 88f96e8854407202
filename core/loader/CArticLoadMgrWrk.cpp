// The work-data reader of the load manager: the work model's own text dump read back.
#include "loader/CArticLoadMgr.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "loader/CArticExpArgs.h"
#include "work/CArticPos.h"
#include "work/CArticUtil.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/CExString.h"

#include <iterator>
#include <memory>
#include <new>

namespace {

constexpr const char* kWrkDelims = CArticExpArgs::kDelims;

// Every note read back has this velocity: the text's velocity is not read.
constexpr std::uint8_t kLoadedVelocity = 64;

// Highest host-position index a block header may name. The writer numbers a block's host
// positions from 0, one per host block merged into it; a larger index is ignored so that a
// text cannot make the array claim gigabytes.
constexpr std::int32_t kMaxPosIndex = 0xFFFF;

// Highest event number an event line may name. The model registers its events in an array
// sized by the highest number, so a short line naming a number near the model's limit would
// cost the reader time and memory out of all proportion to the text; a model's own dump, whose
// numbers grow with its events, stays far below this.
constexpr std::uint32_t kMaxTextEvntNo = 0xFFFFF;

bool WrkReadNo(const CExString& token, std::uint32_t* no) { return CArticExpArgs::Convert(token, no); }

// The index and per-run id of a "posTrk<i>=0x<id>" item (prefix already cut off); false for a
// malformed item.
bool ReadPosItem(const CExString& item, std::uint32_t* index, std::uint32_t* id)
{
    const std::size_t eq = item.find('=');
    if (eq == CExString::npos) return false;
    qv::ByteString rest;
    const std::int32_t i = CExString(item.substr(0, eq)).ToLong(rest, 10);
    if (!rest.empty() || i < 0 || i > kMaxPosIndex) return false;
    const CExString hex = item.substr(eq + 1);
    if (!hex.starts_with("0x")) return false;
    const std::int32_t v = hex.ToLong(rest, 16);
    if (!rest.empty() || v < 0) return false;
    *index = static_cast<std::uint32_t>(i);
    *id = static_cast<std::uint32_t>(v);
    return true;
}

// The record at index of the array, grown to hold it; a new record when the cell is empty.
CArticPos* PosCell(CArticLoadMgr::PosArray* positions, std::uint32_t index)
{
    const int i = static_cast<int>(index);
    if (i >= positions->GetSize()) positions->SetSize(i + 1);
    CArticPos*& cell = positions->ElementAt(i);
    if (!cell) cell = new CArticPos();
    return cell;
}

} // namespace

int CArticLoadMgr::LoadWrk(const qv::StringList& lines)
{
    if (!m_wrk) return 1;
    m_wrk->Clear();
    m_wrk->ChangeEvntNo(0);
    if (lines.IsEmpty()) return 1;
    int trkIndex = -1;
    CArticWrkTrk* trk = nullptr;
    CArticWrkBlk* blk = nullptr;
    int result = 0;
    for (const qv::ByteString& text : lines) {
        CExString line(text);
        line.RemoveBlankOutsideQuote();
        const CExString shown = line;
        if (const int r = LoadWrkEvnt(line, trkIndex, &trk, &blk); r != 0) {
            DispErrMsg(qv::txt::kWrkLoadErrTitle, qv::txt::kExpLoadLineMsg, "LoadWrk", shown, 1);
            result = r;
        }
    }
    return result;
}

int CArticLoadMgr::LoadWrkEvnt(CExString& line, int& trkIndex, CArticWrkTrk** trk, CArticWrkBlk** blk)
{
    if (line.empty() || !trk || !blk || !m_wrk) return 1;
    CExString rest;
    const CExString word = line.GetToken(rest, kWrkDelims);
    if (word.starts_with(";")) return 0;
    if (rest.empty() || rest[0] != ':') return 1;
    if (word == "TRK") return LoadWrkTrk(rest, trkIndex, trk, blk);
    if (word == "BLK") return LoadWrkBlk(rest, *trk, blk);
    if (word.starts_with("w")) return LoadWrkLine(word, rest, trkIndex, *blk);
    return 1;
}

int CArticLoadMgr::LoadWrkTrk(CExString& rest, int& trkIndex, CArticWrkTrk** trk, CArticWrkBlk** blk)
{
    if (rest.empty()) return 1;
    // The track number's unread rest is not looked at.
    std::uint32_t trkNo = 0;
    if (CArticUtil::LimitULong(rest.GetToken(rest, kWrkDelims).ToLong(10), &trkNo) != 0) return 1;
    std::uint32_t ch = 0xFFFFFFFE;
    std::uint32_t port = 0xFFFFFFFF;
    CExString token;
    if (LoadTrkParam(rest, token, ch, port) != 0) return 1;
    *trk = nullptr;
    *blk = nullptr;
    if (auto* made = new (std::nothrow) CArticWrkTrk(m_wrk, trkNo, ch, port)) {
        if (m_wrk->AddTail(made))
            *trk = made;
        else
            delete made;
    }
    if (trkNo != 0) ++trkIndex;
    return 0;
}

int CArticLoadMgr::LoadWrkBlk(CExString& rest, CArticWrkTrk* trk, CArticWrkBlk** blk)
{
    // Deletes the temporary records on every path.
    struct TempPositions {
        CArticLoadMgr& mgr;
        PosArray array;
        ~TempPositions() { mgr.ClearPosArray(&array); }
    } positions{*this, {}};

    if (rest.empty()) return 1;
    qv::ByteString noRest;
    const CExString noToken = rest.GetToken(rest, kWrkDelims);
    const std::int32_t no = noToken.ToLong(noRest, 10);
    std::uint32_t blkNo = 0;
    if (CArticUtil::LimitULong(no, &blkNo) != 0) return 1;
    if (rest.empty() && !noRest.empty()) return 1;
    std::uint8_t partMode = 0;
    qv::ByteString name;
    CExString token;
    // A refused item still makes the block, so that its events have their place.
    const int items = LoadBlkParam(rest, token, partMode, name, &positions.array);
    if (!trk) return 1;

    auto* made = new (std::nothrow) CArticWrkBlk(trk, blkNo);
    *blk = made;
    if (!made) return items;
    made->SetPartMode(partMode);
    made->SetBlkName(name);
    made->CopyPosArray(&positions.array);
    if (!trk->AddTail(made)) {
        delete made;
        *blk = nullptr;
        return items;
    }
    if (trk->GetTrkNo() == 0 && blkNo == 0 && !m_wrk->GetMeasBlk()) m_wrk->SetMeasBlk(made);
    return items;
}

int CArticLoadMgr::LoadWrkLine(const CExString& word, CExString& rest, int trkIndex, CArticWrkBlk* blk)
{
    std::uint32_t evntNo = 0;
    if (!CArticExpArgs::ReadEvntNo(word.substr(1), &evntNo) || evntNo > kMaxTextEvntNo || !blk) return 1;
    auto* evnt = new (std::nothrow) CArticWrkEvnt(blk, evntNo);
    if (!evnt) return 1;
    // Events of the measure block are placed before their fields are read: their positions
    // are counted from the time signatures before them in the block.
    const bool placed = blk == m_wrk->GetMeasBlk();
    if (placed) blk->AddTail(evnt, 1);
    std::unique_ptr<CArticWrkEvnt> pending(placed ? nullptr : evnt);

    if (rest.empty()) return 1;
    CExString posToken = rest.GetToken(rest, kWrkDelims);
    if (!rest.empty() && rest[0] == ',') {
        std::uint32_t meas = 0, beat = 0, tick = 0;
        if (GetMeas(posToken, &meas, &beat, &tick) != 0) return 1;
        evnt->SetMeas(meas, beat, tick);
    }
    if (rest.empty()) return 1;
    CExString kind = rest.GetToken(rest, kWrkDelims);
    std::uint8_t status = 0, metaType = 0;
    if (!rest.empty() && rest[0] == ',') {
        if (GetWrkStatus(kind, &status, &metaType) != 0) return 1;
        evnt->SetStatus(status);
    }
    if (LoadWrkEvnt(rest, status, metaType, evnt) != 0) return 1;
    if (trkIndex >= 0) evnt->SetFngrInfo(0, static_cast<std::uint8_t>(trkIndex), 0, 0);
    if (!placed) blk->AddTail(pending.release(), 1);
    return 0;
}

int CArticLoadMgr::LoadBlkParam(CExString& rest, CExString& token, std::uint8_t& partMode, qv::ByteString& name,
                                PosArray* positions)
{
    static const char* const kModes[] = {"Normal", "Drum", "DrumS1", "DrumS2", "DrumS3", "DrumS4"};
    int result = 0;
    while (!rest.empty()) {
        token = rest.GetToken(rest, kWrkDelims);
        bool isMode = false;
        for (std::uint8_t m = 0; m < std::size(kModes); ++m) {
            if (token == kModes[m]) {
                partMode = m;
                isMode = true;
            }
        }
        if (!isMode && token.size() > 6) {
            std::uint32_t index = 0, id = 0;
            if (token.starts_with("name=")) {
                // A quoted name that does not close at its end, or holds a quote of its own,
                // cannot be told from the items after it: refused.
                CExString quoted = token.substr(5);
                name.clear();
                if (quoted.empty() || quoted.front() != '"') {
                    // an unquoted name clears
                } else if (quoted.size() >= 2 && quoted.find('"', 1) == quoted.size() - 1) {
                    name = quoted.substr(1, quoted.size() - 2);
                } else {
                    result = 1;
                }
            } else if (token.starts_with("posTrk")) {
                if (ReadPosItem(token.substr(6), &index, &id)) SetPosTrk(positions, index, CArticPos::GetHandleById(id));
            } else if (token.starts_with("posBlk")) {
                if (ReadPosItem(token.substr(6), &index, &id)) SetPosBlk(positions, index, CArticPos::GetHandleById(id));
            }
        }
        token.clear();
    }
    return result;
}

int CArticLoadMgr::GetWrkStatus(CExString& word, std::uint8_t* status, std::uint8_t* metaType)
{
    return CArticWrkUtil::GetEvntStatus(word, status, metaType);
}

int CArticLoadMgr::LoadWrkEvnt(CExString& rest, std::uint8_t status, std::uint8_t metaType, CArticWrkEvnt* evnt)
{
    int r = 1;
    if (status == 0x90)
        r = LoadWrkNote(rest, evnt);
    else if (status == 0xFF && metaType == 0x58)
        r = LoadWrkBeat(rest, evnt);
    else if (status == 0xFF && metaType == 0x59)
        r = LoadWrkMeter(rest, evnt);
    return r != 0 ? 1 : 0;
}

int CArticLoadMgr::LoadWrkNote(CExString& rest, CArticWrkEvnt* evnt)
{
    if (!evnt || rest.empty()) return 1;
    int key = 0;
    if (CArticUtil::ConvNoteToValue(rest.GetToken(rest, kWrkDelims), &key, 127, 0) == 0 || key < 0 || key > 127)
        return 1;
    evnt->SetPost1(static_cast<std::uint8_t>(key));
    if (rest.empty()) return 1;
    std::uint32_t gate = 0;
    if (!WrkReadNo(rest.GetToken(rest, kWrkDelims), &gate)) return 1;
    evnt->SetGateTime(gate);
    evnt->SetPost2(kLoadedVelocity);
    return 0;
}

int CArticLoadMgr::LoadWrkBeat(CExString& rest, CArticWrkEvnt* evnt)
{
    if (!evnt || rest.empty()) return 1;
    const CExString lenToken = rest.GetToken(rest, kWrkDelims);
    std::uint16_t beatLength = 0;
    if (!rest.empty() && rest[0] == ',' && !CArticExpArgs::Convert(lenToken, &beatLength)) return 1;
    if (rest.empty()) return 1;
    std::uint8_t numerator = 0;
    if (!CArticExpArgs::Convert(rest.GetToken(rest, kWrkDelims), &numerator)) return 1;
    std::uint8_t body[4] = {};
    const std::uint8_t denominator = CArticUtil::GetBunbo(body, beatLength);
    const std::uint32_t len = CArticUtil::SetBeat(body, numerator, denominator, beatLength);
    evnt->SetMeta(0x58, body, len);
    if (CArticWrkBlk* owner = evnt->GetOwner()) owner->SetCondPos(evnt);
    return 0;
}

int CArticLoadMgr::LoadWrkMeter(CExString& rest, CArticWrkEvnt* evnt)
{
    if (!evnt || rest.empty()) return 1;
    std::int8_t sharpsFlats = 0;
    if (!CArticExpArgs::Convert(rest.GetToken(rest, kWrkDelims), &sharpsFlats)) return 1;
    std::uint8_t body[2] = {};
    const std::uint32_t len = CArticUtil::SetMeter(body, sharpsFlats, 0);
    evnt->SetMeta(0x59, body, len);
    if (CArticWrkBlk* owner = evnt->GetOwner()) owner->SetCondPos(evnt);
    return 0;
}

void CArticLoadMgr::SetPosTrk(PosArray* positions, std::uint32_t index, qv::Position handle)
{
    if (!positions || !handle || index > static_cast<std::uint32_t>(kMaxPosIndex)) return;
    PosCell(positions, index)->SetTrk(handle);
}

void CArticLoadMgr::SetPosBlk(PosArray* positions, std::uint32_t index, qv::Position handle)
{
    if (!positions || !handle || index > static_cast<std::uint32_t>(kMaxPosIndex)) return;
    PosCell(positions, index)->SetBlk(handle);
}

void CArticLoadMgr::ClearPosArray(PosArray* positions)
{
    if (!positions) return;
    for (CArticPos*& cell : *positions) {
        delete cell;
        cell = nullptr;
    }
    positions->SetSize(0);
}
