/*
 * Runs the grace-note pass on a new model per case and compares the flags of the notes with the
 * expected ones, in order of creation. The defaults are checked before the case's settings replace
 * them. A last call without a model must return 1.
 */
#include "edit/CDelGrace.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using qvtest::WrkModelBuilder;

TEST(CDelGrace, MarksEveryNoteOfAGroupThatHoldsAGraceNote)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::int64_t, std::int64_t>> notes;  // time, gate
        std::vector<int> graced;
        bool bridgeSettings = true;
        int selected = 1;
    };
    // With the margin at 48, a gate of 30 beside 400 is graced, being below 70 and below 0.5 * 400
    // = 200. In the third case the note at 45 still belongs to the group of 0, while 50 starts a
    // new one; 60 < 0.5 * 300 then marks the first three notes.
    const Case cases[] = {
        {"a short note 40 ticks before a long one", {{0, 30}, {40, 400}}, {1, 1}},
        {"60 ticks apart: no group", {{0, 30}, {60, 400}}, {0, 0}},
        {"the distance counts from the first note", {{0, 60}, {20, 100}, {45, 300}, {50, 300}}, {1, 1, 1, 0}},
        {"equal short gates: none is shorter than half the longest", {{0, 40}, {10, 40}}, {0, 0}},
        {"a lone short note", {{0, 10}}, {0}},
        {"two groups in a row", {{0, 400}, {10, 20}, {480, 400}, {490, 300}}, {1, 1, 0, 0}},
        {"unselected track", {{0, 30}, {40, 400}}, {0, 0}, true, 0},
        {"class defaults: no grace length", {{0, 30}, {40, 400}}, {0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrkModelBuilder b;
        CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1, c.selected));
        std::vector<CArticWrkEvnt*> notes;
        for (const auto& [t, gate] : c.notes) {
            notes.push_back(b.Note(blk, t, 60, gate));
            b.Cc(blk, t + 1, 11, 100);  // other events are passed over
        }
        CDelGrace pass;
        EXPECT_EQ(pass.GetLongestGrace(), 0);
        EXPECT_DOUBLE_EQ(pass.GetMaxGraceRatio(), 0.4);
        EXPECT_EQ(pass.GetMergine(), 20);
        pass.SetWrk(&b.Wrk());
        // Without these settings the longest grace length stays 0, and none of the gates here is
        // below that.
        if (c.bridgeSettings) {
            pass.SetMergine(static_cast<std::int64_t>(240 * 0.2));
            pass.SetLongestGrace(70);
            pass.SetMaxGraceRatio(0.5);
        }
        EXPECT_EQ(pass.DelGrace(), 0);
        std::vector<int> graced;
        for (const CArticWrkEvnt* e : notes) graced.push_back(e->GetGraced());
        EXPECT_EQ(graced, c.graced);
    }
    CDelGrace noModel;
    EXPECT_EQ(noModel.DelGrace(), 1);
}
