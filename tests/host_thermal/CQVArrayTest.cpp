// The by-value array: indices from Add, insertion past the end, removal at the edges.

#include "CQVArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> Items(const CQVArray<int>& a)
{
    return std::vector<int>(a.begin(), a.end());
}

TEST(CQVArray, AddInsertRemove)
{
    CQVArray<int> a;
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(30), 1);
    a.InsertAt(1, 20);
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20, 30}));
    a.InsertAt(5, 60); // past the end: grows with default elements first
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20, 30, 0, 0, 60}));
    a.RemoveAt(3, 2);
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20, 30, 60}));
    a.RemoveAt(2, 10); // the part past the end is ignored
    EXPECT_EQ(Items(a), (std::vector<int>{10, 20}));
    a.RemoveAt(7);
    a.RemoveAt(-1);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a.GetUpperBound(), 1);
}

TEST(CQVArray, CopiesAreIndependent)
{
    CQVArray<int> a;
    a.Add(1);
    CQVArray<int> b = a;
    b[0] = 2;
    b.SetSize(3);
    EXPECT_EQ(Items(a), (std::vector<int>{1}));
    EXPECT_EQ(Items(b), (std::vector<int>{2, 0, 0}));
    b.SetSize(-1);
    EXPECT_TRUE(b.IsEmpty());
}
} // namespace
