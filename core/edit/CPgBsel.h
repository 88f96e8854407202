// The song's bank-select and program messages of the converted part, by time.
//
// CPgBselEvnt is one multi-part parameter message (bank select MSB, bank select LSB or program
// number of a part) found in the song, with the song host's positions of its track, block and
// event; CPgBsel keeps them in time order. The host procedure fills the list while it scans the
// song's selected blocks and empties it after each run; the editor manager removes the listed
// messages from the song when it writes the converted part back (the part's voice is set up
// anew).
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "edit/OwnedTimeList.h"

#include <cstdint>
#include <memory>

class CKPXManager;

class CPgBselEvnt : public qv::Object {
    QV_DECLARE_CLASS(CPgBselEvnt)

public:
    CPgBselEvnt() = default;
    CPgBselEvnt(const CPgBselEvnt&) = default;
    CPgBselEvnt& operator=(const CPgBselEvnt&) = default;
    ~CPgBselEvnt() override = default;

    virtual std::int8_t GetKind() const { return m_kind; }
    virtual std::int64_t GetTime() const { return m_time; }
    virtual std::uint8_t GetValue() const { return m_value; }
    virtual qv::Position GetTrackID() const { return m_track; }
    virtual qv::Position GetBlockID() const { return m_block; }
    virtual qv::Position GetEventID() const { return m_event; }
    // The three host positions; null outputs are skipped.
    virtual void GetEventIDs(qv::Position* track, qv::Position* block, qv::Position* event) const;
    virtual void SetKind(std::int8_t kind) { m_kind = kind; }
    virtual void SetTime(std::int64_t time) { m_time = time; }
    virtual void SetValue(std::uint8_t value) { m_value = value; }
    virtual void SetTrackID(qv::Position track) { m_track = track; }
    virtual void SetBlockID(qv::Position block) { m_block = block; }
    virtual void SetEventID(qv::Position event) { m_event = event; }
    virtual void SetEventIDs(qv::Position track, qv::Position block, qv::Position event);
    // The host's number of the event at the three positions (CKPXManager::GetItemSerial) when
    // the entry was listed; 0 when it was not known.
    std::uint64_t GetSerial() const { return m_serial; }
    void SetSerial(std::uint64_t serial) { m_serial = serial; }

private:
    std::int8_t m_kind = 0;  // 1 bank select MSB, 2 bank select LSB, 3 program
    std::int64_t m_time = 0;
    std::uint8_t m_value = 0;
    qv::Position m_track = nullptr;  // host positions, not owned
    qv::Position m_block = nullptr;
    qv::Position m_event = nullptr;
    std::uint64_t m_serial = 0;
};

class CPgBsel : public qv::Object {
    QV_DECLARE_CLASS(CPgBsel)

public:
    using EvntList = qv::OwnedTimeList<CPgBselEvnt>::Entries;  // owns its entries

    CPgBsel() = default;
    CPgBsel(const CPgBsel&) = delete;
    // Replaces the list by copies of src's entries.
    CPgBsel& operator=(const CPgBsel& src);
    ~CPgBsel() override = default;

    virtual void SetKPXManager(CKPXManager* manager) { m_manager = manager; }
    virtual CKPXManager* GetKPXManager() const { return m_manager; }
    // Installs list (with its entries) as the object's list, deleting the one it held.
    virtual void SetPgBselList(EvntList* list);
    virtual EvntList* GetPgBselList() const { return m_list.Get(); }
    virtual void ClearPgBselList();
    // Takes ownership of entry and inserts it by time (after entries of the same time); with a
    // facade, the entry's event number is taken from the host.
    virtual void InsertEvnt(CPgBselEvnt* entry);
    // Replaces the list by copies of the entries of list (empty for null).
    virtual void CopyPgBselList(const EvntList* list);
    // Removes from the song, through the facade, the event of every entry whose three host
    // positions are all set and still name the event listed (not a later one made at a freed
    // position); the results are not examined. Nothing without facade or list.
    // The caller holds the host write lock.
    virtual void DeleteAllEvnt();
    // MSB 127 for a drum part, else 0, LSB and program 0; then the values (0-127) of the entries
    // later than time, the last of each kind winning. Null outputs are skipped.
    virtual void GetPgBselByTime(std::int64_t time, std::uint8_t* msb, std::uint8_t* lsb, std::uint8_t* program,
                                 char drum) const;

private:
    CKPXManager* m_manager = nullptr;  // not owned
    qv::OwnedTimeList<CPgBselEvnt> m_list;
};
