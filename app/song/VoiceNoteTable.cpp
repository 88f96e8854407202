/*
 * Keeps two note sets and a row of words per note in one flat array of 32-bit words. Reads outside
 * the ranges give 0 and writes there are dropped, so callers need no checks of their own.
 */
#include "song/VoiceNoteTable.h"

#include <bit>

namespace {

// The rows begin after the two sets of four words.
constexpr int FirstNoteRowWord = 8;

bool validNote(int note) { return note >= 0 && note <= 127; }

// Relies on the enum values 0 and 1: note 33 of SecondNotes is in word 4 + 1 = 5, bit 1.
int setWord(VoiceNoteTable::NoteSet set, int note) { return 4 * set + note / 32; }

} // namespace

VoiceNoteTable::VoiceNoteTable()
{
    words_.fill(0);
}

VoiceNoteTable::VoiceNoteTable(const VoiceNoteTable& other) = default;

VoiceNoteTable& VoiceNoteTable::operator=(const VoiceNoteTable& other) = default;

std::uint32_t VoiceNoteTable::word(int index) const
{
    return index >= 0 && index < WordCount ? words_[static_cast<std::size_t>(index)] : 0;
}

bool VoiceNoteTable::contains(NoteSet set, int note) const
{
    // The note is checked first because a negative one would give a negative shift.
    return validNote(note) && (word(setWord(set, note)) >> (note % 32) & 1u) != 0;
}

void VoiceNoteTable::insert(NoteSet set, int note)
{
    if (validNote(note))
        words_[static_cast<std::size_t>(setWord(set, note))] |= 1u << (note % 32);
}

int VoiceNoteTable::count(NoteSet set) const
{
    int n = 0;
    for (int i = 0; i < 4; ++i)
        n += std::popcount(word(4 * set + i));
    return n;
}

std::uint32_t VoiceNoteTable::noteWord(int note, int w) const
{
    if (!validNote(note) || w < 0 || w >= WordsPerNote)
        return 0;
    return word(FirstNoteRowWord + WordsPerNote * note + w);
}

// Without the limit on w, word 4 of note 0 would be word 12, the first of note 1.
void VoiceNoteTable::setNoteWord(int note, int w, std::uint32_t value)
{
    if (validNote(note) && w >= 0 && w < WordsPerNote)
        words_[static_cast<std::size_t>(FirstNoteRowWord + WordsPerNote * note + w)] = value;
}
