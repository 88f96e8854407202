/*
 * Checks the layout of the note table through its public methods: which word and bit a note uses,
 * where the rows lie, what happens outside the ranges, and that copies are complete.
 */
#include "song/VoiceNoteTable.h"

#include <gtest/gtest.h>

namespace {

TEST(VoiceNoteTable, StartsEmptyAndMapsNotesToWordsAndBits)
{
    VoiceNoteTable t;
    for (int i = 0; i < VoiceNoteTable::WordCount; ++i)
        ASSERT_EQ(t.word(i), 0u) << i;

    struct Case { VoiceNoteTable::NoteSet set; int note; int word; std::uint32_t bit; };
    const Case cases[] = {
        {VoiceNoteTable::DeletedNotes, 0, 0, 1u},
        {VoiceNoteTable::DeletedNotes, 33, 1, 1u << 1},
        {VoiceNoteTable::DeletedNotes, 127, 3, 1u << 31},
        {VoiceNoteTable::SecondNotes, 0, 4, 1u},
        {VoiceNoteTable::SecondNotes, 127, 7, 1u << 31},
    };
    // A fresh table for each case, so the whole word can be compared and a count of 1 over both
    // sets proves that nothing else was set.
    for (const Case& c : cases) {
        VoiceNoteTable one;
        one.insert(c.set, c.note);
        EXPECT_EQ(one.word(c.word), c.bit) << c.note;
        EXPECT_TRUE(one.contains(c.set, c.note));
        EXPECT_EQ(one.count(VoiceNoteTable::DeletedNotes) + one.count(VoiceNoteTable::SecondNotes), 1);
    }

    t.setNoteWord(0, 0, 11);
    t.setNoteWord(5, 2, 22);
    t.setNoteWord(127, 3, 33);
    EXPECT_EQ(t.word(8), 11u);
    // 8 + 4 * 5 + 2 = 30, written out so that the formula is checked and not the method against
    // itself.
    EXPECT_EQ(t.word(8 + 4 * 5 + 2), 22u);
    EXPECT_EQ(t.word(519), 33u);

    // Out of range: nothing stored, nothing read.
    t.insert(VoiceNoteTable::DeletedNotes, 128);
    t.insert(VoiceNoteTable::DeletedNotes, -1);
    t.setNoteWord(128, 0, 1);
    t.setNoteWord(0, 4, 1);
    EXPECT_EQ(t.count(VoiceNoteTable::DeletedNotes), 0);
    EXPECT_FALSE(t.contains(VoiceNoteTable::DeletedNotes, 128));
    // The flat index would be 12, which belongs to note 1, so the limit on w is what answers here.
    EXPECT_EQ(t.noteWord(0, 4), 0u);
    EXPECT_EQ(t.word(520), 0u);
    EXPECT_EQ(t.word(-1), 0u);
}

// The pattern gives the two sets different notes. The multiplier of the row words is odd, so the
// factors 1 to 512 give 512 different values, none of them 0, and a word that is skipped or
// misplaced in a copy shows up.
TEST(VoiceNoteTable, ACopyHoldsEveryWord)
{
    VoiceNoteTable source;
    for (int n = 0; n < 128; n += 3)
        source.insert(VoiceNoteTable::DeletedNotes, n);
    for (int n = 1; n < 128; n += 5)
        source.insert(VoiceNoteTable::SecondNotes, n);
    for (int n = 0; n < 128; ++n)
        for (int w = 0; w < 4; ++w)
            source.setNoteWord(n, w, 0x9E3779B9u * static_cast<std::uint32_t>(4 * n + w + 1));

    VoiceNoteTable assigned;
    assigned = source;
    const VoiceNoteTable constructed(source);
    for (int i = 0; i < VoiceNoteTable::WordCount; ++i) {
        ASSERT_EQ(assigned.word(i), source.word(i)) << i;
        ASSERT_EQ(constructed.word(i), source.word(i)) << i;
    }
}

} // namespace
