/*
 * Checks that resizing a PtrArray sets the exact cell count and that insertion and removal shift
 * the neighbouring cells.
 */
#include "base/PtrArray.h"

#include <gtest/gtest.h>

TEST(PtrArray, SetSizeGrowsExactlyAndFillsWithNull)
{
    qv::PtrArray<int> a;
    int v = 7;
    a.SetSize(5);
    EXPECT_EQ(a.GetSize(), 5);
    a.SetAt(4, &v);
    a.SetSize(10);
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a.GetAt(4), &v);
    for (int i = 5; i < 10; ++i) EXPECT_EQ(a.GetAt(i), nullptr);
    a.SetSize(3);
    EXPECT_EQ(a.GetSize(), 3);
    // Three cells are left, so storing at 6 grows the array to 7; cells 3 to 5 come back as null.
    a.SetAtGrow(6, &v);
    EXPECT_EQ(a.GetSize(), 7);
    EXPECT_EQ(a.GetAt(5), nullptr);
}

TEST(PtrArray, InsertAndRemoveShiftCells)
{
    qv::PtrArray<int> a;
    int x = 1, y = 2, z = 3;
    a.Add(&x);
    a.Add(&z);
    a.InsertAt(1, &y);
    EXPECT_EQ(a.GetAt(1), &y);
    EXPECT_EQ(a.GetUpperBound(), 2);
    a.RemoveAt(0);
    EXPECT_EQ(a.GetAt(0), &y);
    EXPECT_EQ(a.GetAt(1), &z);
}
