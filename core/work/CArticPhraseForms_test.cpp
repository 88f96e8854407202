/*
 * Checks that a key holds one form, that a second Add is refused, and that Clear empties a full
 * store.
 */
#include "work/CArticPhraseForms.h"

#include <gtest/gtest.h>

TEST(CArticPhraseForms, OneFormPerKeyUpToTheBound)
{
    CArticPhraseForms forms;
    const CArticPhraseForms::Key a{0x20, 100, 100, 0xE0, 0, 480, 0};
    CArticPhraseForms::Key b = a;
    b[5] = 960;
    EXPECT_EQ(forms.Find(a), nullptr);
    CArticPhraseForms::Form* form = forms.Add(a);
    ASSERT_NE(form, nullptr);
    form->cut = true;
    form->draws = 3;
    EXPECT_EQ(forms.Find(a), form);
    EXPECT_EQ(forms.Find(b), nullptr);
    EXPECT_EQ(forms.Add(a), nullptr);  // held: the first form stays
    EXPECT_EQ(forms.Find(a)->draws, 3);

    // With a already held, lengths 1 to 255 fill the 256 places and never reach its 480.
    for (std::int64_t len = 1; forms.GetCount() < CArticPhraseForms::kMaxForms; ++len) {
        b[5] = len;
        ASSERT_NE(forms.Add(b), nullptr);
    }
    // A key not yet held, so only fullness can refuse it.
    b[5] = -1;
    EXPECT_EQ(forms.Add(b), nullptr);  // full
    EXPECT_EQ(forms.Find(b), nullptr);
    forms.Clear();
    EXPECT_EQ(forms.Find(a), nullptr);
}
