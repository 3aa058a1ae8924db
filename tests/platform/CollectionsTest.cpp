/*
 * Drives the array, list and map containers through add, insert, remove, look up and walk,
 * comparing them with contents worked out by hand. Each test carries its container from step to
 * step, so an expected value depends on the calls before it. List and map walks share one pattern:
 * a POSITION goes in by reference, the call hands back the current element and moves the POSITION
 * on, and null ends the loop.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/base/Collections.h"

namespace {

TEST(CArray, GrowsInsertsRemovesAndChecksIndexes) {
    CArray<int, int> a;
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.Add(1), 0);
    EXPECT_EQ(a.Add(3), 1);
    // Index, then value: {1, 3} becomes {1, 2, 3}. The next call adds a count, putting two zeros
    // in front for a size of 5.
    a.InsertAt(1, 2);
    a.InsertAt(0, 0, 2);
    // Index 7 lies past the size of 5, so the array grows to 8 and the skipped slots 5 and 6 read
    // as zero.
    a.SetAtGrow(7, 9);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{0, 0, 1, 2, 3, 0, 0, 9}));
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetSize(), 6);
    EXPECT_EQ(a.GetUpperBound(), 5);
    EXPECT_EQ(a[2], 3);
    a[2] = 30;
    EXPECT_EQ(a.GetAt(2), 30);
    EXPECT_THROW(a.GetAt(6), std::out_of_range);
    EXPECT_THROW(a.GetAt(-1), std::out_of_range);
    // Index 5 is valid by itself, but two elements from there would reach past the size of 6.
    EXPECT_THROW(a.RemoveAt(5, 2), std::out_of_range);

    CStringArray texts;
    texts.Add(L"가");
    texts.Add(CString(L"나"));
    CStringArray more;
    more.Copy(texts);
    // Append returns the index of the first element it added, which is the old size of 2.
    EXPECT_EQ(more.Append(texts), 2);
    EXPECT_EQ(more.GetCount(), 4);
    EXPECT_EQ(more[3], L"나");
    CPtrArray pointers;
    pointers.Add(&a);
    EXPECT_EQ(pointers[0], &a);
}

TEST(CList, PositionsWalkBothWaysAndSurviveRemoval) {
    CList<CString, const CString&> list;
    POSITION b = list.AddTail(L"b");
    list.AddHead(L"a");
    POSITION d = list.AddTail(L"d");
    list.InsertBefore(d, L"c");
    list.InsertAfter(d, L"e");

    std::vector<std::wstring> forward, backward;
    for (POSITION p = list.GetHeadPosition(); p;)
        forward.push_back(list.GetNext(p).GetString());
    for (POSITION p = list.GetTailPosition(); p;)
        backward.push_back(list.GetPrev(p).GetString());
    EXPECT_EQ(forward, (std::vector<std::wstring>{L"a", L"b", L"c", L"d", L"e"}));
    EXPECT_EQ(backward, (std::vector<std::wstring>{L"e", L"d", L"c", L"b", L"a"}));

    EXPECT_EQ(list.Find(L"c"), list.FindIndex(2));
    // The search begins after the given position, so the only "b" is not found from its own place.
    EXPECT_EQ(list.Find(L"b", b), nullptr);
    EXPECT_EQ(list.FindIndex(5), nullptr);

    // Removing the element just passed keeps the walk going.
    for (POSITION p = list.GetHeadPosition(); p;) {
        // GetNext moves p on before the removal, so p never refers to the removed element.
        POSITION here = p;
        if (list.GetNext(p) == L"c")
            list.RemoveAt(here);
    }
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.RemoveHead(), L"a");
    EXPECT_EQ(list.RemoveTail(), L"e");
    list.SetAt(list.GetHeadPosition(), L"B");
    EXPECT_EQ(list.GetHead(), L"B");
    EXPECT_EQ(list.GetTail(), L"d");

    CStringList copy(list);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_THROW(list.GetHead(), std::out_of_range);
    EXPECT_EQ(copy.GetCount(), 2);
}

TEST(CMap, LooksUpAndIteratesBucketByBucket) {
    CMap<int, int, CString, const CString&> map;
    map.InitHashTable(17);
    // Integer keys hash to key >> 4: 0..15 share bucket 0, 16 is bucket 1, 17 * 16 = 272 is bucket 0 again.
    map.SetAt(1, L"one");
    map.SetAt(16, L"sixteen");
    map.SetAt(2, L"two");
    map[272] = L"272";
    EXPECT_EQ(map.GetCount(), 4);
    CString value;
    EXPECT_TRUE(map.Lookup(16, value));
    EXPECT_EQ(value, L"sixteen");
    // Key 3 falls in bucket 0 with 1, 2 and 272, so a miss here depends on comparing keys, not on
    // an empty bucket.
    EXPECT_FALSE(map.Lookup(3, value));

    std::vector<int> order;
    int key;
    for (POSITION p = map.GetStartPosition(); p;) {
        map.GetNextAssoc(p, key, value);
        order.push_back(key);
    }
    EXPECT_EQ(order, (std::vector<int>{272, 2, 1, 16}));  // bucket 0 newest first, then bucket 1

    // Removing the entry just visited leaves the walk intact.
    std::set<int> seen;
    for (POSITION p = map.GetStartPosition(); p;) {
        map.GetNextAssoc(p, key, value);
        seen.insert(key);
        map.RemoveKey(key);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_TRUE(map.IsEmpty());
    EXPECT_EQ(map.GetStartPosition(), nullptr);
    EXPECT_FALSE(map.RemoveKey(1));

    CMapStringToPtr byName;
    byName[L"가나"] = &map;
    byName.SetAt(L"b", nullptr);
    void* found = nullptr;
    EXPECT_TRUE(byName.Lookup(L"가나", found));
    EXPECT_EQ(found, &map);
    // PLookup returns the pair itself, so a key stored with a null value can be told from an
    // absent key.
    EXPECT_EQ(byName.PLookup(L"b")->value, nullptr);
    int pairs = 0;
    for (auto* pair = byName.PGetFirstAssoc(); pair; pair = byName.PGetNextAssoc(pair))
        ++pairs;
    EXPECT_EQ(pairs, 2);
}

}  // namespace
