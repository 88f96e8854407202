// Reader and writer of the engine's phrase files (Standard MIDI Files).
//
// Reading turns a format-0 or format-1 file into work events at 480 ticks per quarter note:
// list 1 gets the events (a note-on carries its gate, found from its note-off), list 0 the meta
// events of a format-1 file's first track; lists 2-100 stay empty. Writing turns a time-ordered
// list of work events into a format-0 file at 480 ticks per quarter note. Used by the phrase-file
// front (CArticFileIO) and the editor bridge's dump of an event list.
//
// Reading never passes the loaded bytes: a chunk, number or event that runs past the data or
// past its track refuses the file, as does a division of 0.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <array>
#include <cstddef>
#include <cstdint>

class CArticWrkEvnt;

class CArticSmf : public qv::Object {
    QV_DECLARE_CLASS(CArticSmf)

public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;  // owns its events

    static constexpr int kListCount = 101;
    static constexpr std::uint16_t kDivision = 480;

    // File kinds of the last load.
    enum Kind : std::uint8_t { kOther = 0, kFormat0 = 1, kFormat1 = 2, kFormat0Xf = 3, kOwn = 4 };

    CArticSmf();
    CArticSmf(const CArticSmf&) = delete;
    CArticSmf& operator=(const CArticSmf&) = delete;
    ~CArticSmf() override;

    // 1 and list index (0-100), or 0 (out null) when there is no such list.
    virtual int GetEvntList(int index, EvntList** out);
    virtual EvntList* GetEvntList(int index);
    // Empties every list, then reads the file: 1 when it was read as kind 1 or 2, else 0
    // (events already stored stay until the next load).
    virtual int LoadSmf(const qv::ByteString& path);
    // Writes list as a format-0 file (the list is not changed): 1, or 0 for an empty path, a
    // null list or a failed write.
    virtual int SaveSmf(const qv::ByteString& path, const EvntList* list);

    // The same load accepting only kind 1 / only kind 2.
    int LoadSmfFormat0(const qv::ByteString& path);
    int LoadSmfFormat1(const qv::ByteString& path);

    std::uint8_t GetKind() const { return m_kind; }
    std::uint16_t GetFormat() const { return m_format; }
    std::uint16_t GetTrkCount() const { return m_trkCount; }
    std::uint16_t GetDivision() const { return m_division; }
    const qv::ByteString& GetPath() const { return m_path; }
    // Work of the last load: events read plus note-ons given their gate. Tests bound it
    // instead of timing the reader.
    std::uint64_t GetReadSteps() const { return m_readSteps; }

private:
    class Reader;

    int Load(const qv::ByteString& path, int onlyKind);
    void ClearLists();

    std::array<EvntList, kListCount> m_lists;
    std::uint8_t m_kind = kOther;
    std::uint16_t m_format = 0;
    std::uint16_t m_trkCount = 0;
    std::uint16_t m_division = kDivision;
    qv::ByteString m_path;
    std::uint64_t m_readSteps = 0;
};
