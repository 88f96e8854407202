#include "work/CArticSmf.h"

#include "base/TextFile.h"
#include "work/CArticPos.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <vector>

namespace {

std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// Bytes of data that follow a channel status.
int DataCount(std::uint8_t status)
{
    const std::uint8_t hi = status & 0xF0;
    return (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
}

} // namespace

// One load: the file's bytes in a heap block of exactly their size, and the reading state.
//
// A note-on takes the first later note-off of its channel and note in its track that no earlier
// note-on took (first in, first out per note); its gate is the time from it to that note-off,
// or to where the track's reading ends when there is none. The pairing runs in the same walk
// as the reading: note-ons wait in a queue per note until their note-off comes.
class CArticSmf::Reader {
public:
    Reader(std::unique_ptr<std::uint8_t[]> data, std::uint16_t division)
        : m_data(std::move(data)), m_division(division) {}

    // Reads one track [begin, end) into the lists; false when the file is refused. Every
    // note-on read has its gate, also when the track is refused.
    bool ReadTrack(std::size_t begin, std::size_t end, bool format1, bool firstTrack,
                   std::array<EvntList, kListCount>& lists);

    // Events read and note-ons paired or closed so far.
    std::uint64_t GetSteps() const { return m_steps; }

private:
    // A note-on waiting for its note-off: its event and the track's raw ticks at it.
    struct Waiting {
        CArticWrkEvnt* event;
        std::uint64_t rawTime;
    };

    bool Byte(std::size_t& p, std::size_t end, std::uint8_t& out) const
    {
        if (p >= end) return false;
        out = m_data[p++];
        return true;
    }
    // Variable-length number of at most four bytes inside [p, end).
    bool Number(std::size_t& p, std::size_t end, std::uint32_t& out) const
    {
        out = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint8_t b = 0;
            if (!Byte(p, end, b)) return false;
            out = (out << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    // Converts a delta to 480 ticks per quarter note, carrying the remainder.
    std::uint32_t Convert(std::uint32_t delta, std::uint32_t& remainder) const
    {
        const std::uint64_t acc = std::uint64_t{delta} * 480u + remainder;
        remainder = static_cast<std::uint32_t>(acc % m_division);
        return static_cast<std::uint32_t>(acc / m_division);
    }
    // Gives the waiting note-on its gate: the raw ticks from it to rawTime at 480 per quarter.
    void Close(const Waiting& w, std::uint64_t rawTime)
    {
        ++m_steps;
        const auto gate = static_cast<std::uint32_t>((rawTime - w.rawTime) * 480u / m_division);
        w.event->SetGateTime(gate == 0 ? 1 : gate);
    }
    // Closes every note-on still waiting at the end of the track's reading.
    void CloseAll(std::uint64_t rawTime)
    {
        for (std::size_t key = 0; key < m_waiting.size(); ++key) {
            for (std::size_t i = m_first[key]; i < m_waiting[key].size(); ++i) Close(m_waiting[key][i], rawTime);
            m_waiting[key].clear();
            m_first[key] = 0;
        }
    }

    static constexpr std::size_t kKeys = 16 * 256;  // channel and note byte

    std::unique_ptr<std::uint8_t[]> m_data;
    std::uint16_t m_division;
    std::uint8_t m_status = 0;  // running status
    std::vector<std::vector<Waiting>> m_waiting = std::vector<std::vector<Waiting>>(kKeys);
    std::vector<std::size_t> m_first = std::vector<std::size_t>(kKeys, 0);  // first still waiting
    std::uint64_t m_steps = 0;
};

bool CArticSmf::Reader::ReadTrack(std::size_t begin, std::size_t end, bool format1, bool firstTrack,
                                  std::array<EvntList, kListCount>& lists)
{
    std::size_t p = begin;
    std::uint32_t time = 0;
    std::uint32_t remainder = 0;
    std::uint64_t rawTime = 0;
    // Every way out closes the note-ons still waiting at the ticks read so far.
    struct CloseOnExit {
        Reader& reader;
        const std::uint64_t& rawTime;
        ~CloseOnExit() { reader.CloseAll(rawTime); }
    } closeOnExit{*this, rawTime};
    while (p < end) {
        ++m_steps;
        std::uint32_t delta = 0;
        if (!Number(p, end, delta)) return false;
        time += Convert(delta, remainder);
        rawTime += delta;
        if (p >= end) return false;
        std::uint8_t status = m_data[p];
        if (status < 0x80) {
            if (m_status == 0) return false;
            status = m_status;  // running status: the byte is read again as data
        } else {
            ++p;
        }
        auto e = std::make_unique<CArticWrkEvnt>();
        e->SetTime(time, 0);
        bool keep = true;
        bool waits = false;  // a note-on, waiting for its note-off once it is in its list
        std::size_t key = 0;
        int list = 1;
        if (status < 0xF0) {
            m_status = status;
            const int count = DataCount(status);
            if (static_cast<std::size_t>(count) > end - p) return false;
            const std::uint8_t d1 = m_data[p];
            const std::uint8_t d2 = count > 1 ? m_data[p + 1] : 0;
            p += count;
            const std::uint8_t hi = status & 0xF0;
            key = static_cast<std::size_t>(status & 0x0F) * 256 + d1;
            e->SetStatus(hi);
            e->SetPost1(d1);
            if (hi == 0x90 && d2 > 0) {
                e->SetPost2(d2);
                waits = true;
            } else if (hi == 0x80 || hi == 0x90) {
                keep = false;
                if (m_first[key] < m_waiting[key].size()) Close(m_waiting[key][m_first[key]++], rawTime);
            } else if (count > 1) {
                e->SetPost2(d2);
            }
        } else if (status == 0xF0 || status == 0xF7) {
            std::uint32_t length = 0;
            if (!Number(p, end, length) || length > end - p) return false;
            e->SetStatus(status);
            e->SetSys(m_data.get() + p, length);
            p += length;
        } else if (status == 0xFF) {
            std::uint8_t type = 0;
            std::uint32_t length = 0;
            if (!Byte(p, end, type) || !Number(p, end, length) || length > end - p) return false;
            e->SetStatus(status);
            e->SetMeta(type, m_data.get() + p, length);
            p += length;
            if (format1) {
                if (firstTrack)
                    list = 0;
                else if (type == 0x2F || ((type == 0x01 || type == 0x03) && time == 0))
                    keep = false;
            }
        } else {
            return false;
        }
        if (!keep) continue;
        lists[list].AddTail(e.get());
        CArticWrkEvnt* kept = e.release();
        if (waits) m_waiting[key].push_back({kept, rawTime});
    }
    return true;
}

CArticSmf::CArticSmf() = default;

CArticSmf::~CArticSmf() { ClearLists(); }

void CArticSmf::ClearLists()
{
    for (EvntList& list : m_lists) {
        for (CArticWrkEvnt* e : list) delete e;
        list.RemoveAll();
    }
}

int CArticSmf::GetEvntList(int index, EvntList** out)
{
    if (!out) return 0;
    *out = GetEvntList(index);
    return *out ? 1 : 0;
}

CArticSmf::EvntList* CArticSmf::GetEvntList(int index)
{
    if (index < 0 || index >= kListCount) return nullptr;
    return &m_lists[index];
}

int CArticSmf::LoadSmf(const qv::ByteString& path) { return Load(path, 0); }
int CArticSmf::LoadSmfFormat0(const qv::ByteString& path) { return Load(path, kFormat0); }
int CArticSmf::LoadSmfFormat1(const qv::ByteString& path) { return Load(path, kFormat1); }

int CArticSmf::Load(const qv::ByteString& path, int onlyKind)
{
    ClearLists();
    m_readSteps = 0;
    m_kind = kOther;
    m_format = 0;
    m_trkCount = 0;
    m_division = kDivision;
    m_path = path;
    std::vector<std::uint8_t> bytes;
    if (!qv::TextFile::ReadBytes(path, bytes)) return 0;
    const std::size_t size = bytes.size();
    std::unique_ptr<std::uint8_t[]> data(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
    if (!data) return 0;
    std::copy(bytes.begin(), bytes.end(), data.get());
    bytes = {};
    const std::uint8_t* d = data.get();

    // A chunk of id at p lying wholly inside the data: its end, else 0.
    auto chunk = [&](std::size_t p, const char* id) -> std::size_t {
        if (p > size || size - p < 8 || std::memcmp(d + p, id, 4) != 0) return 0;
        const std::uint32_t length = Be32(d + p + 4);
        if (length > size - p - 8) return 0;
        return p + 8 + length;
    };

    // Kind: own container, format 0 with XF chunks, format 0, format 1, anything else.
    std::vector<std::size_t> trkEnds;
    if (size >= 18 && std::memcmp(d, "S4WH", 4) == 0) {
        m_kind = kOther;
        const std::uint32_t blocks = Be32(d + 12);
        if (d[8] < 16 && Be16(d + 10) <= 101) {
            std::size_t p = 72;
            bool fits = true;
            for (std::uint32_t i = 0; fits && i < blocks; ++i) fits = (p = chunk(p, "S4WB")) != 0;
            for (std::uint32_t i = 0; fits && i < Be16(d + 10); ++i) fits = (p = chunk(p, "S4WT")) != 0;
            if (fits) m_kind = kOwn;
        }
    } else if (size >= 14 && std::memcmp(d, "MThd", 4) == 0) {
        m_format = Be16(d + 8);
        m_trkCount = Be16(d + 10);
        m_division = Be16(d + 12);
        if (m_format == 0 && m_trkCount == 1) {
            if (const std::size_t e = chunk(14, "MTrk")) {
                trkEnds.push_back(e);
                const std::size_t xf = chunk(e, "XFIH");
                m_kind = (xf && size - xf >= 4 && std::memcmp(d + xf, "XFKM", 4) == 0) ? kFormat0Xf : kFormat0;
            }
        } else if (m_format == 1 && m_trkCount >= 1) {
            std::size_t p = 14;
            for (std::uint16_t i = 0; p && i < m_trkCount; ++i)
                if ((p = chunk(p, "MTrk")) != 0) trkEnds.push_back(p);
            if (p) m_kind = kFormat1;
        }
    }
    if (m_kind != kFormat0 && m_kind != kFormat1) return 0;
    if (onlyKind != 0 && m_kind != onlyKind) return 0;
    // The division divides every delta: 0 would divide by zero.
    if (m_division == 0) return 0;

    Reader reader(std::move(data), m_division);
    std::size_t begin = 14;
    bool read = true;
    for (std::size_t i = 0; read && i < trkEnds.size(); ++i) {
        read = reader.ReadTrack(begin + 8, trkEnds[i], m_kind == kFormat1, i == 0, m_lists);
        begin = trkEnds[i];
    }
    m_readSteps = reader.GetSteps();
    return read ? 1 : 0;
}

namespace {

// The writer's working list: positions holding copies of the events, in writing order.
class WriteList {
public:
    ~WriteList()
    {
        for (CArticPos* pos : m_list) {
            delete pos->GetWrkEvnt();
            delete pos;
        }
    }
    qv::PtrList<CArticPos>& List() { return m_list; }
    static CArticWrkEvnt* At(const qv::PtrList<CArticPos>& list, qv::Position p) { return list.GetAt(p)->GetWrkEvnt(); }

    // A new position with a copy of src's message; null when it cannot be made.
    static CArticPos* Copy(const CArticWrkEvnt& src)
    {
        std::unique_ptr<CArticWrkEvnt> e(new (std::nothrow) CArticWrkEvnt());
        if (!e) return nullptr;
        _WRK_EVNT rec;
        src.Get(rec);
        e->Set(rec);
        CArticPos* pos = new (std::nothrow) CArticPos(e.get(), nullptr);
        if (pos) e.release();
        return pos;
    }
    // Inserts after `after` (the head when null), before the first later event whose time is
    // not earlier than pos's.
    void InsertFrom(qv::Position after, CArticPos* pos)
    {
        qv::Position p = after ? after : m_list.GetHeadPosition();
        if (after) m_list.GetNext(p);
        const std::int64_t t = pos->GetWrkEvnt()->GetTime();
        while (p && At(m_list, p)->GetTime() < t) m_list.GetNext(p);
        if (p) m_list.InsertBefore(p, pos); else m_list.AddTail(pos);
    }
    // Every position whose event's status has the high nibble hi.
    std::vector<qv::Position> WithStatus(std::uint8_t hi) const
    {
        std::vector<qv::Position> found;
        for (qv::Position p = m_list.GetHeadPosition(); p; p = p->next)
            if ((At(m_list, p)->GetStatus() & 0xF0) == hi) found.push_back(p);
        return found;
    }

private:
    qv::PtrList<CArticPos> m_list;
};

std::int64_t AddTicks(std::int64_t t, std::int64_t d)
{
    if (d > 0 && t > INT64_MAX - d) return INT64_MAX;
    return t + d;
}

void PutNumber(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    value &= 0x0FFFFFFF;
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    while (n-- > 0) out.push_back(static_cast<std::uint8_t>(groups[n] | (n ? 0x80 : 0)));
}

// The bytes of one event, or false when its status is not written.
bool PutEvent(std::vector<std::uint8_t>& out, const CArticWrkEvnt& e)
{
    const std::uint8_t s = e.GetStatus();
    const std::uint8_t hi = s & 0xF0;
    const std::uint8_t n = s & 0x0F;
    const std::uint8_t d[4] = {e.GetPost1(), e.GetPost2(), e.GetPost3(), e.GetPost4()};
    auto put = [&out](std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); };
    auto packed = [&](std::uint8_t msbCc, std::uint8_t lsbCc) {
        const std::uint8_t b = static_cast<std::uint8_t>(0xB0 | n);
        put({b, msbCc, d[0], 0, b, lsbCc, d[1], 0, b, 0x06, d[2], 0, b, 0x26, d[3]});
    };
    std::uint8_t* data = nullptr;
    switch (hi) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0:
        put({s, d[0], d[1]});
        return true;
    case 0xC0: case 0xD0:
        put({s, d[0]});
        return true;
    case 0x10:
        packed(0x63, 0x62);
        return true;
    case 0x20:
        packed(0x65, 0x64);
        return true;
    case 0x30:
        put({static_cast<std::uint8_t>(0xB0 | n), 0x00, d[0]});
        return true;
    case 0x60: {
        const std::uint32_t length = e.GetSys(&data);
        out.push_back(0xF0);
        PutNumber(out, length);
        if (length) out.insert(out.end(), data, data + length);
        return true;
    }
    default:
        break;
    }
    if (s == 0xF0 || s == 0xF7) {
        const std::uint32_t length = e.GetSys(&data);
        out.push_back(s);
        PutNumber(out, length);
        if (length) out.insert(out.end(), data, data + length);
        return true;
    }
    if (s == 0xFF) {
        std::uint8_t type = 0;
        const std::uint32_t length = e.GetMeta(&type, &data);
        put({0xFF, type});
        PutNumber(out, length);
        if (length) out.insert(out.end(), data, data + length);
        return true;
    }
    return false;
}

} // namespace

int CArticSmf::SaveSmf(const qv::ByteString& path, const EvntList* list)
{
    if (path.empty() || !list) return 0;
    WriteList work;
    qv::PtrList<CArticPos>& items = work.List();
    for (const CArticWrkEvnt* e : *list) {
        if (!e) continue;
        CArticPos* pos = WriteList::Copy(*e);
        if (!pos) return 0;
        items.AddTail(pos);
    }
    // Messages of status 0x6n go 5 ticks earlier and are followed by a note-on 5 ticks later.
    for (qv::Position p : work.WithStatus(0x60)) {
        CArticPos* pos = items.GetAt(p);
        items.RemoveAt(p);
        CArticWrkEvnt* e = pos->GetWrkEvnt();
        e->SetTime(std::max<std::int64_t>(e->GetTime() - 5, 0), 0);
        work.InsertFrom(nullptr, pos);
    }
    auto addAfter = [&](qv::Position from, std::uint8_t status, std::int64_t t) -> CArticWrkEvnt* {
        CArticPos* pos = WriteList::Copy(*WriteList::At(items, from));
        if (!pos) return nullptr;
        CArticWrkEvnt* e = pos->GetWrkEvnt();
        e->SetStatus(status);
        e->SetTime(t, 0);
        work.InsertFrom(from, pos);
        return e;
    };
    for (qv::Position p : work.WithStatus(0x60)) {
        const CArticWrkEvnt* src = WriteList::At(items, p);
        if (!addAfter(p, 0x90 | (src->GetStatus() & 0x0F), AddTicks(src->GetTime(), 5))) return 0;
    }
    for (qv::Position p : work.WithStatus(0x90)) {
        const CArticWrkEvnt* src = WriteList::At(items, p);
        if (src->GetGateTime() <= 0) continue;
        CArticWrkEvnt* off = addAfter(p, 0x80 | (src->GetStatus() & 0x0F), AddTicks(src->GetTime(), src->GetGateTime()));
        if (!off) return 0;
        off->SetGateTime(0);
    }
    for (qv::Position p : work.WithStatus(0x30)) {
        const CArticWrkEvnt* src = WriteList::At(items, p);
        const std::uint8_t n = src->GetStatus() & 0x0F;
        const std::uint8_t lsb = src->GetPost2();
        const std::uint8_t program = src->GetPost3();
        CArticWrkEvnt* cc = addAfter(p, 0xB0 | n, AddTicks(src->GetTime(), 5));
        if (!cc) return 0;
        cc->SetPost1(32);
        cc->SetPost2(lsb);
        CArticWrkEvnt* pc = addAfter(p, 0xC0 | n, AddTicks(src->GetTime(), 10));
        if (!pc) return 0;
        pc->SetPost1(program);
    }

    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0,
                                     'M', 'T', 'r', 'k', 0, 0, 0, 0};
    std::int64_t written = 0;  // time of the last written event; a list out of order writes delta 0
    for (CArticPos* pos : items) {
        const CArticWrkEvnt& e = *pos->GetWrkEvnt();
        std::vector<std::uint8_t> bytes;
        if (!PutEvent(bytes, e)) continue;
        const std::int64_t t = e.GetTime();
        PutNumber(out, t > written ? static_cast<std::uint32_t>(t - written) : 0);
        written = std::max(written, t);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    out.insert(out.end(), {0x00, 0xFF, 0x2F, 0x00});
    const std::uint32_t length = static_cast<std::uint32_t>(out.size() - 22);
    for (int i = 0; i < 4; ++i) out[18 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
    return qv::TextFile::WriteBytes(path, out) ? 1 : 0;
}
