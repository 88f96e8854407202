// Which port and channel pairs a song uses, and the voice each plays.
//
// The editor manager keeps three of these per conversion: the song's channels with their
// voices (ScanClientCh), the channels of the converted part's tracks (ScanOrigiCh) and those
// its selection really uses (ScanUsedCh). The part assignment reads them entry by entry. A
// channel key is port number * 256 + channel, the port number being the index of the track's
// port in the host's port list. Keys in the array are unique; lookups are linear.
#pragma once

#include "base/List.h"
#include "base/Object.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticPos;
class CKPXManager;

// One port and channel pair and its voice.
class CArrayChInfo : public qv::Object {
    QV_DECLARE_CLASS(CArrayChInfo)
public:
    CArrayChInfo() = default;
    explicit CArrayChInfo(std::uint32_t key) : m_key(key) {}

    std::uint32_t GetId() const { return m_key; }
    void SetId(std::uint32_t key) { m_key = key; }
    std::uint8_t GetProNo() const { return m_program; }
    void SetProNo(std::uint8_t v) { m_program = v; }
    std::uint8_t GetBSelMsb() const { return m_msb; }
    void SetBSelMsb(std::uint8_t v) { m_msb = v; }
    std::uint8_t GetBSelLsb() const { return m_lsb; }
    void SetBSelLsb(std::uint8_t v) { m_lsb = v; }

private:
    std::uint32_t m_key = 0xFFFFFFFFu;
    std::uint8_t m_program = 0;
    std::uint8_t m_msb = 0;
    std::uint8_t m_lsb = 0;
};

class CArticArrayCh : public qv::Object {
    QV_DECLARE_CLASS(CArticArrayCh)
public:
    using PosList = qv::PtrList<CArticPos>;

    CArticArrayCh();
    CArticArrayCh(const CArticArrayCh&) = delete;
    CArticArrayCh& operator=(const CArticArrayCh&) = delete;
    ~CArticArrayCh() override;

    // A new empty array (the records before are deleted).
    virtual void InitOrigiCh();
    // Deletes the records and the array.
    virtual void DeleteOrigiCh();
    virtual void ClearOrigiCh();
    // Index of the record with the key, appended (voice 0, 0, 0) when missing; -1 without room.
    virtual int UpdateOrigiCh(std::uint32_t key);
    // Index of the record with the key; -1 when none.
    virtual int SearchOrigiCh(std::uint32_t key) const;
    // Scans: 0 done, 1 failed; *count the number of records (-1 on failure).
    // The whole song; mode 1 leaves muted tracks out, other modes take only their channels.
    // In tracks without a fixed channel only voice events before limit (engine ticks) count.
    virtual int ScanClientCh(CKPXManager* facade, int mode, std::int64_t limit, int* count);
    // The channels of the tracks of the listed positions.
    virtual int ScanOrigiCh(CKPXManager* facade, const PosList* positions, int* count);
    // The channels the listed positions themselves use.
    virtual int ScanUsedCh(CKPXManager* facade, const PosList* positions, int* count);
    // Ascending keys.
    virtual void SortOrigiCh();
    virtual int GetOrigiChNum() const;
    // Set one voice value of the key's record (created when missing); the record's index when
    // it existed, the new number of records when it was appended, -1 without room.
    virtual int UpdateProNo(std::uint32_t key, std::uint8_t value);
    virtual int UpdateBSelMsb(std::uint32_t key, std::uint8_t value);
    virtual int UpdateBSelLsb(std::uint32_t key, std::uint8_t value);
    // The key at index (0 .. number - 1); all bits set without array or outside it.
    std::uint32_t GetOrigiChId(int index) const;
    // The record at index; null outside the array.
    const CArrayChInfo* GetOrigiCh(int index) const;

private:
    using Records = std::vector<std::unique_ptr<CArrayChInfo>>;
    // The record of key, appended when missing; appended tells which. Null without room.
    CArrayChInfo* Touch(std::uint32_t key, bool& appended);
    template <class Setter>
    int UpdateVoice(std::uint32_t key, Setter set);
    int Finish(int result, int* count) const;

    std::unique_ptr<Records> m_records;
};
