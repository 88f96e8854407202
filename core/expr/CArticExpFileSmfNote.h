// Base of the note-pattern expressions: target notes replaced by notes laid out after a
// template phrase file (its rhythm and velocity contour; the targets give pitch, start and
// velocity). Arpeggio, glissando, mordent, trills, tremolos and turns derive from it.
//
// Stage 1 (each class's worker) writes the patterns into the targets' blocks and records, per
// target, whether its pattern was written: every insert made for it succeeded. Stage 2 deletes
// only the written targets, and only while the intermediate model still registers each as the
// very event the list was given (a target listed twice, or one that another expression of
// stage 2 deleted, is passed over, never freed twice). After a failed stage 1 (the error field
// set) stage 2 deletes nothing. The classes' descriptions share the argument helpers below.
#pragma once

#include "expr/CArticExpFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArticFileIO;
class CArticWrk;
class CArticWrkBlk;
class CArticWrkEvnt;

class CArticExpFileSmfNote : public CArticExpFile {
    QV_DECLARE_CLASS(CArticExpFileSmfNote)

public:
    CArticExpFileSmfNote(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                         const char* fileName = nullptr, std::uint32_t time = 0, std::int8_t temp = 0,
                         std::int8_t upShift = 0, std::int8_t downShift = 0);
    CArticExpFileSmfNote& operator=(const CArticExpFileSmfNote& src) = default;

    virtual std::uint32_t GetTime() const;
    virtual std::int8_t GetTemp() const;
    virtual std::int8_t GetUpShift() const;
    virtual std::int8_t GetDownShift() const;
    virtual void SetTime(std::uint32_t time);
    virtual void SetTemp(std::int8_t temp);
    virtual void SetUpShift(std::int8_t upShift);
    virtual void SetDownShift(std::int8_t downShift);

    // Stage 2: 0 when the error field is set (nothing deleted); 1 without owner or target
    // list; otherwise the written targets are deleted in list order (DeleteTargets), a failing
    // deletion's result is returned, and 1, reported as a deletion of an event without block,
    // when targets were written but none was left to delete.
    int ConvToWrk2() override;

protected:
    using WrittenFlags = std::vector<std::uint8_t>;

    // The per-target flags of stage 1: none written, one flag per entry of the target list.
    void ResetWritten();
    void SetWritten(std::size_t index);
    const WrittenFlags& Written() const { return m_written; }

    // e is a target a worker acts on: non-null, registered in the expression's model, with a
    // block that has a model, and a note-on. Its block and model into *blk and *wrk.
    bool TargetNoteOn(CArticWrkEvnt* e, CArticWrkBlk** blk, CArticWrk** wrk) const;

    // The walk of the stage-1 workers: perTarget(e, blk, wrk) for every target in list order
    // that TargetNoteOn takes; a failure does not stop the walk. A target is written when its
    // result is 0. The flags are reset first; the last result is returned, 1 when none was
    // taken.
    template <class PerTarget>
    int ForNoteTargets(PerTarget perTarget)
    {
        ResetWritten();
        const EvntList* list = GetWrkEvntList();
        if (!list) return 1;
        int result = 1;
        std::size_t index = 0;
        for (CArticWrkEvnt* e : *list) {
            CArticWrkBlk* blk = nullptr;
            CArticWrk* wrk = nullptr;
            if (TargetNoteOn(e, &blk, &wrk)) {
                result = perTarget(e, blk, wrk);
                if (result == 0) SetWritten(index);
            }
            ++index;
        }
        return result;
    }

    // The frame of a worker before its insertions: an owner, the file found (else reported
    // with the note-edit text, the place "ConvToWrk -> " + worker and detail), a target list,
    // the template loaded through io into *tmpl. 0, or 1 with nothing to insert.
    int OpenTemplate(CArticFileIO& io, const char* worker, EvntList** tmpl);

    // The frame of an insert step: 1 for a missing model, block or template or a length of 0
    // or less; the template's note range (first, last; a failure returned unreported); then
    // routine(first, last - first), whose failure is reported with message, the place
    // "ConvToWrk -> " + step and the detail on the template's notes.
    template <class Routine>
    int InsertFrame(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::int64_t length,
                    const char* message, const char* step, Routine routine)
    {
        if (!wrk || !blk || !tmpl || length <= 0) return 1;
        std::int64_t first = 0, last = 0;
        if (const int r = NoteRange(tmpl, &first, &last)) return r;
        const int r = routine(first, last - first);
        if (r != 0) ReportInsert(message, step);
        return r;
    }
    static int NoteRange(EvntList* tmpl, std::int64_t* first, std::int64_t* last);
    // The report of a failing pattern routine.
    void ReportInsert(const char* message, const char* step);

    // Deletes the entries of list whose flag in written is set (every entry for null written)
    // and that wrk still registers as the events list was given, in list order; the others
    // are passed over. The count deleted is added to *deleted. 0, or the first failing
    // deletion's result (the walk stops there).
    static int DeleteTargets(CArticWrk* wrk, const CArticExpTargetList& list, const WrittenFlags* written,
                             int* deleted);
    // The stage-2 report when no target was left to delete; 1.
    int NoneLeftToDelete();

private:
    std::uint32_t m_time;
    std::int8_t m_temp;
    std::int8_t m_upShift;
    std::int8_t m_downShift;
    WrittenFlags m_written;
};

// Arpeggio: the chord of target notes spread over the template's rhythm from its earliest note,
// in that note's block; stage 2 deletes the chord.
class CArticExpFileSmfNoteArpg : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteArpg)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteArpg(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                             const char* fileName = nullptr, std::uint32_t time = 0);
    CArticExpFileSmfNoteArpg& operator=(const CArticExpFileSmfNoteArpg& src) = default;

    // The template and the targets the model still holds; one arpeggio at the earliest of
    // them. The chord counts as written only when notes were added to the block.
    virtual int CreWrkSmfNoteArpg();
    virtual int InsertNoteArpg(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* chord, EvntList* tmpl,
                               std::int64_t start, std::int64_t length);
    int ConvToWrk() override;
};

// Glissando from each target note to the next, over keys of the from note's colour; stage 2
// deletes the from note of every glide written (the last target stays).
class CArticExpFileSmfNoteGlis1 : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteGlis1)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteGlis1(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* fileName = nullptr, std::uint32_t time = 0);
    CArticExpFileSmfNoteGlis1& operator=(const CArticExpFileSmfNoteGlis1& src) = default;

    // Every pair of neighbouring entries that are both note-ons; a failing pair does not stop
    // the walk. The last pair's result, 1 when none was taken.
    virtual int CreWrkSmfNoteGlis1();
    virtual int InsertNoteGlis1(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t fromNote,
                                std::uint8_t toNote, std::uint8_t velocity, std::int64_t start, std::int64_t length);
    int ConvToWrk() override;
};

// Mordent on each target note with its diatonic neighbour in the key in force (Temp, UpShift,
// DownShift); stage 2 deletes the notes whose mordent was written.
class CArticExpFileSmfNoteMord2 : public CArticExpFileSmfNote {
    QV_DECLARE_CLASS(CArticExpFileSmfNoteMord2)

public:
    static const qv::desc::ExpDesc kDesc;  // its expression line

    CArticExpFileSmfNoteMord2(CArticExpBlk* owner, std::uint32_t evntNo, const EvntList* targets = nullptr,
                              const char* fileName = nullptr, std::uint32_t time = 0, std::int8_t temp = 0,
                              std::int8_t upShift = 0, std::int8_t downShift = 0);
    CArticExpFileSmfNoteMord2& operator=(const CArticExpFileSmfNoteMord2& src) = default;

    // Every target note-on; a failing note does not stop the walk. The last note's result, 1
    // when none was taken.
    virtual int CreWrkSmfNoteMord2();
    virtual int InsertNoteMord2(CArticWrk* wrk, CArticWrkBlk* blk, EvntList* tmpl, std::uint8_t note,
                                std::uint8_t velocity, std::int64_t start, std::int64_t length);
    int ConvToWrk() override;
};

namespace qv::desc {
// Time (ticks, 0..2147483647) of a note pattern, read by the comma rule or as the last argument.
constexpr Arg NoteTime(Read read = Read::Comma)
{
    return Field<&CArticExpFileSmfNote::GetTime, &CArticExpFileSmfNote::SetTime>(read);
}
// Temp, UpShift and DownShift (-128..127), DownShift the last argument.
constexpr std::array<Arg, 3> NoteShifts()
{
    using C = CArticExpFileSmfNote;
    return {Field<&C::GetTemp, &C::SetTemp>(), Field<&C::GetUpShift, &C::SetUpShift>(),
            Field<&C::GetDownShift, &C::SetDownShift>(Read::Last)};
}
} // namespace qv::desc
