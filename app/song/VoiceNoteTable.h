// The note table of a target voice: 520 words. Words 0-3 are the set of notes a conversion to
// the voice deletes (note n is bit n % 32 of word n / 32), words 4-7 a second set in the same
// layout, words 8-519 one row of four words per note (word w of note n is word 8 + 4n + w).
// Every voice-table entry holds one; it owns no memory and is copied by value.
#pragma once

#include <array>
#include <cstdint>

class VoiceNoteTable {
public:
    static constexpr int WordCount = 520;
    static constexpr int WordsPerNote = 4;
    enum NoteSet { DeletedNotes = 0, SecondNotes = 1 };

    VoiceNoteTable();
    VoiceNoteTable(const VoiceNoteTable& other);
    VoiceNoteTable& operator=(const VoiceNoteTable& other);

    // Word 0..519; 0 outside.
    std::uint32_t word(int index) const;

    // Note 0..127 of a set; notes outside are never in a set and are not stored.
    bool contains(NoteSet set, int note) const;
    void insert(NoteSet set, int note);
    int count(NoteSet set) const;

    // Word 0..3 of note 0..127's row; 0 outside, and outside values are not stored.
    std::uint32_t noteWord(int note, int w) const;
    void setNoteWord(int note, int w, std::uint32_t value);

    bool operator==(const VoiceNoteTable& other) const { return words_ == other.words_; }

private:
    std::array<std::uint32_t, WordCount> words_;
};
