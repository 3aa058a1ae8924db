// The framework's collection classes: CArray, CList and CMap with POSITION iteration, and the named forms built on
// them (CStringArray, CPtrArray, CStringList, CMapStringToPtr, ...). Element access with a bad index or a null
// POSITION throws std::out_of_range rather than reading past the end.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/base/String.h"
#include "platform/base/Win32Types.h"

// A POSITION is only the address of a list node or map entry cast to this type, so the struct
// needs no definition here.
struct VorbelPosition;
using POSITION = VorbelPosition*;
// Marks a map iteration that has not begun. It must differ from null, which means that the
// iteration is over.
#define BEFORE_START_POSITION ((POSITION)-1L)

// ---- CArray ----

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() = default;
    virtual ~CArray() = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_items.empty(); }
    // Gives -1 for an empty array, so a loop running up to and including it does nothing.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Shrinking destroys the elements at the end; growing adds value-initialized ones, so new
    // numbers and pointers are zero.
    void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
        if (newSize < 0)
            throw std::out_of_range("CArray::SetSize");
        m_items.resize(static_cast<std::size_t>(newSize));
    }
    void FreeExtra() { m_items.shrink_to_fit(); }
    void RemoveAll() { m_items.clear(); }

    // Index turns away negative numbers and at() those past the end, so both cases throw
    // std::out_of_range.
    const TYPE& GetAt(INT_PTR i) const { return m_items.at(Index(i)); }
    TYPE& GetAt(INT_PTR i) { return m_items.at(Index(i)); }
    void SetAt(INT_PTR i, ARG_TYPE value) { m_items.at(Index(i)) = value; }
    TYPE& ElementAt(INT_PTR i) { return m_items.at(Index(i)); }
    const TYPE& ElementAt(INT_PTR i) const { return m_items.at(Index(i)); }
    // The pointer holds only until the array next reallocates, as Add, InsertAt or FreeExtra may
    // make it do.
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }
    const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
    TYPE& operator[](INT_PTR i) { return ElementAt(i); }

    // Grows the array just enough to hold index i. With 2 elements, setting index 5 gives size 6,
    // and indexes 2 to 4 hold value-initialized elements.
    void SetAtGrow(INT_PTR i, ARG_TYPE value) {
        if (i < 0)
            throw std::out_of_range("CArray::SetAtGrow");
        if (i >= GetSize())
            m_items.resize(static_cast<std::size_t>(i) + 1);
        m_items[static_cast<std::size_t>(i)] = value;
    }
    INT_PTR Add(ARG_TYPE value) {
        m_items.push_back(value);
        return GetSize() - 1;
    }
    INT_PTR Append(const CArray& other) {
        // Taken before the insertion: the old size is the index at which the first appended
        // element lands.
        INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other) {
        if (this != &other)
            m_items = other.m_items;
    }
    // Inserts count copies of value before index i, first padding the array when i lies past its
    // end. With 2 elements, i = 4 and count = 3, it is padded to 4 and ends with 7.
    void InsertAt(INT_PTR i, ARG_TYPE value, INT_PTR count = 1) {
        if (i < 0 || count < 0)
            throw std::out_of_range("CArray::InsertAt");
        if (i > GetSize())
            m_items.resize(static_cast<std::size_t>(i));
        m_items.insert(m_items.begin() + i, static_cast<std::size_t>(count), value);
    }
    void InsertAt(INT_PTR start, const CArray* other) {
        if (!other || start < 0)
            throw std::out_of_range("CArray::InsertAt");
        if (start > GetSize())
            m_items.resize(static_cast<std::size_t>(start));
        // The copy lets an array be inserted into itself: the insertion may move the storage that
        // the source iterators would point into.
        std::vector<TYPE> copy = other->m_items;
        m_items.insert(m_items.begin() + start, copy.begin(), copy.end());
    }
    // The whole range must lie inside the array; it is not trimmed to fit. A count of 0 is
    // accepted and removes nothing, even at i equal to the size.
    void RemoveAt(INT_PTR i, INT_PTR count = 1) {
        if (i < 0 || count < 0 || i + count > GetSize())
            throw std::out_of_range("CArray::RemoveAt");
        m_items.erase(m_items.begin() + i, m_items.begin() + i + count);
    }

    typename std::vector<TYPE>::iterator begin() { return m_items.begin(); }
    typename std::vector<TYPE>::iterator end() { return m_items.end(); }
    typename std::vector<TYPE>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<TYPE>::const_iterator end() const { return m_items.end(); }

private:
    // Tests the sign while the number is still signed, then converts it for the vector. The upper
    // bound is not checked here, so callers go through at().
    std::size_t Index(INT_PTR i) const {
        if (i < 0)
            throw std::out_of_range("CArray index");
        return static_cast<std::size_t>(i);
    }

    std::vector<TYPE> m_items;
};

// ---- CList ----

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    explicit CList(INT_PTR blockSize = 10) {}
    // Copies the elements into nodes of its own. A POSITION taken from the other list still points
    // into that list, not this one.
    CList(const CList& other) { AddTail(&other); }
    CList& operator=(const CList& other) {
        // Without this test, assigning a list to itself would empty it before it was copied.
        if (this != &other) {
            RemoveAll();
            AddTail(&other);
        }
        return *this;
    }
    virtual ~CList() { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }

    TYPE& GetHead() { return Checked(m_head)->value; }
    const TYPE& GetHead() const { return Checked(m_head)->value; }
    TYPE& GetTail() { return Checked(m_tail)->value; }
    const TYPE& GetTail() const { return Checked(m_tail)->value; }
    TYPE RemoveHead() {
        Node* node = Checked(m_head);
        // The value has to leave the node before Unlink, which deletes it.
        TYPE value = std::move(node->value);
        Unlink(node);
        return value;
    }
    TYPE RemoveTail() {
        Node* node = Checked(m_tail);
        TYPE value = std::move(node->value);
        Unlink(node);
        return value;
    }
    POSITION AddHead(ARG_TYPE value) { return ToPosition(LinkBefore(m_head, value)); }
    POSITION AddTail(ARG_TYPE value) { return ToPosition(LinkAfter(m_tail, value)); }
    // Puts the other list in front with its order kept, by adding its elements from last to first:
    // [1, 2] before [3] adds 2, then 1, and gives [1, 2, 3].
    void AddHead(const CList* other) {
        if (!other)
            return;
        std::vector<TYPE> copy;
        for (Node* n = other->m_head; n; n = n->next)
            copy.push_back(n->value);
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    void AddTail(const CList* other) {
        if (!other)
            return;
        // The elements are gathered first so that a list can be appended to itself. Walking the
        // live nodes while adding to the tail would never reach the end.
        std::vector<TYPE> copy;
        for (Node* n = other->m_head; n; n = n->next)
            copy.push_back(n->value);
        for (const auto& v : copy)
            AddTail(v);
    }
    void RemoveAll() {
        while (m_head)
            Unlink(m_head);
    }

    // The position stays good while its node is in the list; adding or removing other elements
    // does not disturb it. It is null for an empty list.
    POSITION GetHeadPosition() const { return ToPosition(m_head); }
    POSITION GetTailPosition() const { return ToPosition(m_tail); }
    // Returns the element at pos and moves pos to the next one (null after the last).
    TYPE& GetNext(POSITION& pos) {
        Node* node = Checked(FromPosition(pos));
        // The step is taken before the element is returned, so a caller who kept the old position
        // may remove that element and go on with pos.
        pos = ToPosition(node->next);
        return node->value;
    }
    const TYPE& GetNext(POSITION& pos) const {
        Node* node = Checked(FromPosition(pos));
        pos = ToPosition(node->next);
        return node->value;
    }
    // Walks towards the head; pos becomes null after the first element, and a further call with it
    // throws.
    TYPE& GetPrev(POSITION& pos) {
        Node* node = Checked(FromPosition(pos));
        pos = ToPosition(node->prev);
        return node->value;
    }
    const TYPE& GetPrev(POSITION& pos) const {
        Node* node = Checked(FromPosition(pos));
        pos = ToPosition(node->prev);
        return node->value;
    }
    TYPE& GetAt(POSITION pos) { return Checked(FromPosition(pos))->value; }
    const TYPE& GetAt(POSITION pos) const { return Checked(FromPosition(pos))->value; }
    void SetAt(POSITION pos, ARG_TYPE value) { Checked(FromPosition(pos))->value = value; }
    // Deletes the node, so pos and any copy of it must not be used again. A loop that removes
    // elements has to step past the node first.
    void RemoveAt(POSITION pos) { Unlink(Checked(FromPosition(pos))); }
    // A null position stands for the head here and for the tail in InsertAfter, so either call
    // also works on an empty list.
    POSITION InsertBefore(POSITION pos, ARG_TYPE value) {
        if (!pos)
            return AddHead(value);
        return ToPosition(LinkBefore(FromPosition(pos), value));
    }
    POSITION InsertAfter(POSITION pos, ARG_TYPE value) {
        if (!pos)
            return AddTail(value);
        return ToPosition(LinkAfter(FromPosition(pos), value));
    }
    // The first element equal to value after startAfter (from the head when null), or null.
    POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
        // Starting one node further on lets a caller pass the last match back in to find the next
        // one, without meeting the same element again.
        Node* n = startAfter ? FromPosition(startAfter)->next : m_head;
        for (; n; n = n->next)
            if (n->value == value)
                return ToPosition(n);
        return nullptr;
    }
    // Counts nodes from the head, so the cost grows with index. An index outside the list gives
    // null instead of throwing.
    POSITION FindIndex(INT_PTR index) const {
        if (index < 0 || index >= m_count)
            return nullptr;
        Node* n = m_head;
        while (index-- > 0)
            n = n->next;
        return ToPosition(n);
    }

private:
    // LinkBefore and LinkAfter fill the node by brace initialization, so the order of these
    // members matters.
    struct Node {
        Node* prev;
        Node* next;
        TYPE value;
    };
    static POSITION ToPosition(Node* n) { return reinterpret_cast<POSITION>(n); }
    static Node* FromPosition(POSITION p) { return reinterpret_cast<Node*>(p); }
    // Catches null only. The position of a removed element is not recognized, and neither is one
    // from another list.
    static Node* Checked(Node* n) {
        if (!n)
            throw std::out_of_range("CList: no element at this position");
        return n;
    }
    // Puts a new node before at. A null at is right only for an empty list, where the node becomes
    // both head and tail; AddHead meets this by passing m_head.
    Node* LinkBefore(Node* at, ARG_TYPE value) {
        // The value is copied while the list is still untouched, so an exception from the copy
        // leaves every link and the count as they were.
        Node* n = new Node{at ? at->prev : nullptr, at, value};
        if (n->prev)
            n->prev->next = n;
        else
            m_head = n;
        if (at)
            at->prev = n;
        else
            m_tail = n;
        ++m_count;
        return n;
    }
    Node* LinkAfter(Node* at, ARG_TYPE value) {
        Node* n = new Node{at, at ? at->next : nullptr, value};
        if (n->next)
            n->next->prev = n;
        else
            m_tail = n;
        if (at)
            at->next = n;
        else
            m_head = n;
        ++m_count;
        return n;
    }
    // Joins the two neighbours, or moves m_head or m_tail where there is none, then deletes the
    // node. Removing the only element leaves both ends null.
    void Unlink(Node* n) {
        if (n->prev)
            n->prev->next = n->next;
        else
            m_head = n->next;
        if (n->next)
            n->next->prev = n->prev;
        else
            m_tail = n->prev;
        delete n;
        --m_count;
    }

    // Both ends are null when the list is empty and both set otherwise; m_count follows each link
    // and unlink.
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    INT_PTR m_count = 0;
};

// ---- CMap ----

// The hash of a key: integers and pointers by their value shifted right by 4; texts by hash = hash * 33 + char.
template <class KEY>
inline UINT HashKey(const KEY& key) {
    if constexpr (std::is_pointer_v<KEY> || std::is_integral_v<KEY> || std::is_enum_v<KEY>) {
        // The shift drops the low four bits, so small integers share a hash: 0 to 15 all give 0,
        // while 0x120 gives 18.
        return static_cast<UINT>(static_cast<DWORD_PTR>((DWORD_PTR)(key)) >> 4);
    } else {
        // The condition depends on KEY, so it fails only when the template is used with an
        // unsupported type, not when the header is read.
        static_assert(sizeof(KEY) == 0, "no HashKey for this key type");
        return 0;
    }
}
template <class CH>
inline UINT HashText(const CH* text) {
    // Null and empty text both hash to 0. For "ab" the steps are 97, then 97 * 33 + 98 = 3299,
    // which is bucket 1 of 17. The unsigned sum simply wraps on long texts.
    UINT hash = 0;
    if (text)
        while (*text)
            hash = (hash << 5) + hash + static_cast<UINT>(*text++);
    return hash;
}
inline UINT HashKey(const CString& key) {
    return HashText(key.GetString());
}
inline UINT HashKey(const CStringA& key) {
    return HashText(key.GetString());
}
// For this exact pointer type a plain function is preferred to the template, so the characters are
// hashed and not the address.
inline UINT HashKey(const wchar_t* key) {
    return HashText(key);
}
inline UINT HashKey(const char* key) {
    return HashText(key);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    class CPair {
    public:
        // Constant because the key decides the bucket: a changed key would leave its entry where
        // Find does not look.
        const KEY key;
        VALUE value;

    protected:
        // Protected, so that pairs are made only as part of an Assoc. The casts from CPair back to
        // Assoc in PGetNextAssoc rely on this.
        explicit CPair(const KEY& k) : key(k), value() {}
    };

    explicit CMap(INT_PTR blockSize = 10) {}
    // The buckets own their entries through raw pointers, so a memberwise copy would have two maps
    // delete the same ones.
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    virtual ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return m_count; }
    INT_PTR GetSize() const { return m_count; }
    BOOL IsEmpty() const { return m_count == 0; }
    UINT GetHashTableSize() const { return m_tableSize; }
    // Sets the number of buckets; only takes effect while the map is empty.
    void InitHashTable(UINT size, BOOL allocNow = TRUE) {
        if (m_count != 0 || size == 0)
            return;
        m_buckets.clear();
        m_tableSize = size;
        // With allocNow false the buckets stay unallocated until operator[] adds the first entry.
        // Lookups treat that state as an empty map.
        if (allocNow)
            m_buckets.assign(m_tableSize, nullptr);
    }

    // When the key is absent, value keeps what it held before the call.
    BOOL Lookup(ARG_KEY key, VALUE& value) const {
        const Assoc* a = Find(key);
        if (!a)
            return FALSE;
        value = a->value;
        return TRUE;
    }
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }
    CPair* PLookup(ARG_KEY key) { return Find(key); }
    // Reading a missing key adds it with a value-initialized value, so use Lookup or PLookup to
    // ask without changing the map.
    VALUE& operator[](ARG_KEY key) {
        if (Assoc* a = Find(key))
            return a->value;
        // Must come before the bucket is indexed: a new map and one emptied by RemoveAll have no
        // buckets.
        if (m_buckets.empty())
            m_buckets.assign(m_tableSize, nullptr);
        UINT bucket = BucketOf(key);
        Assoc* a = new Assoc(key);
        // New entries go to the front of their chain. Pointer keys 0x10 and 0x120 hash to 1 and
        // 18, both bucket 1 of 17, and the later one is met first.
        a->next = m_buckets[bucket];
        m_buckets[bucket] = a;
        ++m_count;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key) {
        if (m_buckets.empty())
            return FALSE;
        // Holds the address of the pointer that leads to the current entry, be it the bucket or
        // the previous entry's next, so removal needs no special case for the first.
        Assoc** link = &m_buckets[BucketOf(key)];
        for (Assoc* a = *link; a; link = &a->next, a = a->next) {
            if (a->key == key) {
                *link = a->next;
                delete a;
                --m_count;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll() {
        for (Assoc*& head : m_buckets) {
            while (head) {
                // Read before the delete, since the entry that holds it is about to go.
                Assoc* next = head->next;
                delete head;
                head = next;
            }
        }
        m_buckets.clear();
        m_count = 0;
    }

    // Iteration runs bucket by bucket, each bucket from its newest entry.
    POSITION GetStartPosition() const { return m_count == 0 ? nullptr : BEFORE_START_POSITION; }
    // Needs a position from GetStartPosition or from an earlier call; null throws. Stop when pos
    // comes back null.
    void GetNextAssoc(POSITION& pos, KEY& key, VALUE& value) const {
        const Assoc* a = Next(pos);
        key = a->key;
        value = a->value;
    }
    const CPair* PGetFirstAssoc() const { return First(); }
    CPair* PGetFirstAssoc() { return const_cast<Assoc*>(First()); }
    const CPair* PGetNextAssoc(const CPair* pair) const { return After(static_cast<const Assoc*>(pair)); }
    CPair* PGetNextAssoc(const CPair* pair) { return const_cast<Assoc*>(After(static_cast<const Assoc*>(pair))); }

private:
    struct Assoc : public CPair {
        explicit Assoc(const KEY& k) : CPair(k) {}
        Assoc* next = nullptr;
    };

    // The division relies on m_tableSize never being zero, which InitHashTable ensures by refusing
    // a size of 0.
    UINT BucketOf(ARG_KEY key) const { return HashKey(key) % m_tableSize; }
    Assoc* Find(ARG_KEY key) const {
        if (m_buckets.empty())
            return nullptr;
        for (Assoc* a = m_buckets[BucketOf(key)]; a; a = a->next)
            if (a->key == key)
                return a;
        return nullptr;
    }
    const Assoc* FirstFrom(std::size_t bucket) const {
        for (; bucket < m_buckets.size(); ++bucket)
            if (m_buckets[bucket])
                return m_buckets[bucket];
        return nullptr;
    }
    const Assoc* First() const { return FirstFrom(0); }
    const Assoc* After(const Assoc* a) const {
        if (!a)
            return nullptr;
        if (a->next)
            return a->next;
        // The chain is finished, so the bucket is worked out again from the key and the search
        // goes on at the next one that is not empty.
        return FirstFrom(BucketOf(a->key) + 1);
    }
    const Assoc* Next(POSITION& pos) const {
        const Assoc* a = pos == BEFORE_START_POSITION ? First() : reinterpret_cast<const Assoc*>(pos);
        if (!a)
            throw std::out_of_range("CMap: no element at this position");
        // pos already names the following entry when this one is returned. The returned key may
        // therefore be removed during the walk, but removing the following one would leave pos
        // dangling.
        pos = reinterpret_cast<POSITION>(const_cast<Assoc*>(After(a)));
        return a;
    }

    // Either empty or exactly m_tableSize long; each slot heads a chain of entries the map owns.
    std::vector<Assoc*> m_buckets;
    UINT m_tableSize = 17;
    INT_PTR m_count = 0;
};

// ---- Named forms ----

class CStringArray : public CArray<CString, const CString&> {
public:
    // An Add declared here hides the one in the base, so both forms are given.
    INT_PTR Add(LPCWSTR text) { return CArray::Add(CString(text)); }
    INT_PTR Add(const CString& text) { return CArray::Add(text); }
};
using CPtrArray = CArray<void*, void*>;
using CDWordArray = CArray<DWORD, DWORD>;
using CUIntArray = CArray<UINT, UINT>;
using CWordArray = CArray<WORD, WORD>;
using CByteArray = CArray<BYTE, BYTE>;
using CStringList = CList<CString, const CString&>;
using CPtrList = CList<void*, void*>;
using CMapStringToPtr = CMap<CString, const CString&, void*, void*>;
using CMapStringToString = CMap<CString, const CString&, CString, const CString&>;
using CMapPtrToPtr = CMap<void*, void*, void*, void*>;
using CMapPtrToWord = CMap<void*, void*, WORD, WORD>;
using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;

// The storage is CArray<TYPE, TYPE> whatever BASE names, so an array of a specific pointer type
// does not convert to CPtrArray.
template <class BASE, class TYPE>
class CTypedPtrArray : public CArray<TYPE, TYPE> {};
template <class BASE, class TYPE>
class CTypedPtrList : public CList<TYPE, TYPE> {};
template <class BASE, class KEY, class VALUE>
class CTypedPtrMap : public CMap<KEY, const KEY&, VALUE, VALUE> {};
