// The song's velocity-sensitivity settings of the converted part, by time.
//
// CVeloSensEvnt is one multi-part velocity-sense depth (kind 0) or offset (kind 1) message of
// the song; CVeloSens keeps them in time order. The host procedure fills the list while it scans
// the song's selected blocks, and the editor bridge converts the velocity of every note-on it
// copies into the working model with GetConvVal at the note's time.
#pragma once

#include "base/List.h"
#include "base/Object.h"
#include "edit/OwnedTimeList.h"

#include <cstdint>
#include <memory>

class CVeloSensEvnt : public qv::Object {
    QV_DECLARE_CLASS(CVeloSensEvnt)

public:
    CVeloSensEvnt() = default;
    CVeloSensEvnt(const CVeloSensEvnt&) = default;
    CVeloSensEvnt& operator=(const CVeloSensEvnt&) = default;
    ~CVeloSensEvnt() override = default;

    virtual std::int8_t GetKind() const { return m_kind; }
    virtual std::int64_t GetTime() const { return m_time; }
    virtual std::uint8_t GetValue() const { return m_value; }
    virtual void SetKind(std::int8_t kind) { m_kind = kind; }
    virtual void SetTime(std::int64_t time) { m_time = time; }
    virtual void SetValue(std::uint8_t value) { m_value = value; }

private:
    std::int8_t m_kind = 0;  // 0 depth, 1 offset
    std::int64_t m_time = 0;
    std::uint8_t m_value = 64;
};

class CVeloSens : public qv::Object {
    QV_DECLARE_CLASS(CVeloSens)

public:
    using EvntList = qv::OwnedTimeList<CVeloSensEvnt>::Entries;  // owns its entries

    CVeloSens() = default;
    CVeloSens(const CVeloSens&) = delete;
    // Replaces the list by copies of src's entries.
    CVeloSens& operator=(const CVeloSens& src);
    ~CVeloSens() override = default;

    // Installs list (with its entries) as the object's list, deleting the one it held.
    virtual void SetVeloSensList(EvntList* list);
    virtual EvntList* GetVeloSensList() const { return m_list.Get(); }
    virtual void ClearVeloSensList();
    // Takes ownership of entry and inserts it by time (after entries of the same time).
    virtual void InsertEvnt(CVeloSensEvnt* entry);
    // Replaces the list by copies of the entries of list (empty for null).
    virtual void CopyVeloSensList(const EvntList* list);
    // The velocity of a note at time with the depth and offset in force before it (1-127);
    // unchanged without a list.
    virtual std::uint8_t GetConvVal(std::int64_t time, std::uint8_t velocity) const;

private:
    qv::OwnedTimeList<CVeloSensEvnt> m_list;
};
