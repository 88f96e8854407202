/*
 * Checks the splitting of bent guitar notes, first as a whole pass and then through its parts. The
 * first test is table driven: a case adds bends or range messages around one note, the pass runs
 * over a fresh model, and the resulting notes are compared as text. The second test feeds
 * hand-made curves straight to the rounding, split-list and curve-start functions, so it needs no
 * model.
 */
#include "edit/CPbWhiten.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvtest::WrkModelBuilder;

namespace {

// "time-end:key" per note of the block, "*" after a piece made by the split.
std::string WhitenNotes(const CArticWrkBlk* blk)
{
    std::string out;
    for (const CArticWrkEvnt* e : qvtest::Events(blk)) {
        // Bends and controllers share the block with the notes, so other statuses are passed over.
        // A split-off note of key 61 at 200 with gate time 200 reads "200-400:61*".
        if (e->GetStatus() != 0x90) continue;
        if (!out.empty()) out += " ";
        out += std::to_string(e->GetTime()) + "-" + std::to_string(e->GetTime() + e->GetGateTime()) + ":" +
               std::to_string(e->GetPost1()) + (e->GetPbWhiten() ? "*" : "");
    }
    return out;
}

// Puts the event on a string and returns it, so a builder call can be wrapped in place. The pass
// follows bends per string, so an event meant for the note must carry the note's string.
CArticWrkEvnt* OnString(CArticWrkEvnt* e, std::uint8_t string)
{
    e->SetFngrInfo(0, string, 0, 0);
    return e;
}

} // namespace

TEST(CPbWhiten, SplitsBentNotesIntoSemitonePieces)
{
    struct Case {
        const char* name;
        std::uint8_t key;
        void (*messages)(WrkModelBuilder&, CArticWrkBlk*);  // before and around the note 0-960 on string 1
        const char* notes;
    };
    // Where a case sets no range, 2 semitones apply: bend 4096 of 8192 is 1 semitone, and 8191 is
    // just under 2 and rounds to 2.
    const Case cases[] = {
        {"no bends: unchanged", 60, [](WrkModelBuilder&, CArticWrkBlk*) {}, "0-960:60"},
        {"bends to one and two semitones", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             OnString(b.Pb(blk, 200, 4096), 1);
             OnString(b.Pb(blk, 400, 8191), 1);
         },
         "0-200:60 200-400:61* 400-960:62*"},
        {"bends of another string", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             // The same bends as in the case above, but on string 2, so the note on string 1 keeps
             // its pitch.
             OnString(b.Pb(blk, 200, 4096), 2);
             OnString(b.Pb(blk, 400, 8191), 2);
         },
         "0-960:60"},
        {"bends after the next note-on of the string", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             // The note-on at 100 ends the first note's share of the string's bends. The bend at
             // 200 also lies past the second note's end at 120, so neither note moves.
             OnString(b.Note(blk, 100, 40, 20), 1);
             OnString(b.Pb(blk, 200, 4096), 1);
         },
         "0-960:60 100-120:40"},
        {"range 12 from RPN 0/0 before the note", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             // Controllers 101 and 100 select RPN 0/0 and data entry (6) sets the range to 12.
             // Half of the full bend is then 0.5 * 12 = 6 semitones, 60 to 66.
             OnString(b.Cc(blk, 0, 101, 0), 1);
             OnString(b.Cc(blk, 0, 100, 0), 1);
             OnString(b.Cc(blk, 0, 6, 12), 1);
             OnString(b.Pb(blk, 300, 4096), 1);
         },
         "0-300:60 300-960:66*"},
        {"range from a packed RPN", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             // The last argument is the range: 0.5 * 4 = 2 semitones.
             OnString(b.Packed(blk, 0, 0x20, 0, 0, 4), 1);
             OnString(b.Pb(blk, 300, 4096), 1);
         },
         "0-300:60 300-960:62*"},
        {"range 0: offset 0, never a division by zero (the last bend point still splits)", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             // The shift is 0, yet the piece from 300 is made and flagged, because the last curve
             // point is always in the split list.
             OnString(b.Packed(blk, 0, 0x20, 0, 0, 0), 1);
             OnString(b.Pb(blk, 300, 8191), 1);
         },
         "0-300:60 300-960:60*"},
        {"a piece of 85 ticks or less is not made: the whole note moves", 60,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) { OnString(b.Pb(blk, 50, 8191), 1); }, "0-960:62"},
        {"raised note numbers stop at 127", 126,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) {
             // The third piece would be 126 + 2 = 128, outside the MIDI note range, so it stays at
             // 127 like the second.
             OnString(b.Pb(blk, 200, 4096), 1);
             OnString(b.Pb(blk, 400, 8191), 1);
         },
         "0-200:126 200-400:127* 400-960:127*"},
        {"the whole note raised stops at 127", 127,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) { OnString(b.Pb(blk, 50, 8191), 1); }, "0-960:127"},
        {"lowered note numbers stop at 0", 1,
         [](WrkModelBuilder& b, CArticWrkBlk* blk) { OnString(b.Pb(blk, 50, -8192), 1); }, "0-960:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrkModelBuilder b;
        CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
        // A centred bend at the note's start gives the curve a known first value of 0 before the
        // case adds its own messages.
        OnString(b.Pb(blk, 0, 0), 1);
        OnString(b.Note(blk, 0, c.key, 960), 1);
        c.messages(b, blk);
        CPbWhiten pass;
        pass.SetWrk(&b.Wrk());
        EXPECT_EQ(pass.WhitenPBtoKey(), 0);
        EXPECT_EQ(WhitenNotes(blk), c.notes);
    }
    CPbWhiten noModel;
    EXPECT_EQ(noModel.WhitenPBtoKey(), 1);
}

TEST(CPbWhiten, RoundsWithAMarginThatDependsOnTheDirection)
{
    CPbWhiten pass;
    // Builds a curve with points 100 ticks apart and range 2, and returns the rounded offset of
    // each point.
    auto rounded = [&](std::vector<int> values) {
        CPbWhiten::Curve curve;
        for (std::size_t i = 0; i < values.size(); ++i)
            curve.push_back(std::make_unique<CTimeVal>(static_cast<std::int64_t>(i) * 100, values[i], 2));
        std::vector<int> out;
        for (unsigned k = 0; k < curve.size(); ++k) out.push_back(pass.Rounded(curve, k));
        return out;
    };
    // x = 0, 0.3 rising: one semitone; x = 1.0, 0.7 falling: back to none.
    EXPECT_EQ(rounded({0, 1229}), (std::vector<int>{0, 1}));
    // 2867 is an offset of about 0.70, which plain rounding would take to 1; on the way down the
    // 0.25 margin lets it reach 0.
    EXPECT_EQ(rounded({0, 4096, 2867}), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(rounded({0, 4096, 8191}), (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(CPbWhiten::Offset(CTimeVal(0, 4096, 0)), 0.0);

    CPbWhiten::Curve curve;
    for (auto [t, v] : {std::pair{0, 0}, {200, 4096}, {400, 8191}}) curve.push_back(std::make_unique<CTimeVal>(t, v, 2));
    CPbWhiten::SplitList split;
    EXPECT_EQ(pass.WhitenPB_MakePosListCrosHf(&curve, &split), 0);
    // Indexes run from the last point to the first; point 1 is listed because the rounded offset
    // changes there from 0 to 1.
    EXPECT_EQ(split, (CPbWhiten::SplitList{2, 1, 0}));
    curve.resize(1);
    // With one point, first and last coincide and are listed once. The list still held three
    // indexes, so this also shows that old contents are replaced.
    EXPECT_EQ(pass.WhitenPB_MakePosListCrosHf(&curve, &split), 0);
    EXPECT_EQ(split, (CPbWhiten::SplitList{0}));
    curve.clear();
    // An empty curve has no first or last point and is reported as an error, here and in
    // CalcCrvStart.
    EXPECT_EQ(pass.WhitenPB_MakePosListCrosHf(&curve, &split), 1);
    unsigned out = 0;
    EXPECT_EQ(pass.CalcCrvStart(&curve, 0, 1, &out), 1);
}
