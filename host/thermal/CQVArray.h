#pragma once
// Ordered array held by value, with the operations of the host's classic array class.
// The array owns copies of its elements; indices are int, 0-based.

#include <cassert>
#include <cstddef>
#include <vector>

template <class T> class CQVArray
{
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    CQVArray() = default;

    int GetSize() const { return static_cast<int>(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    int GetUpperBound() const { return GetSize() - 1; }

    // Resizes; new elements are default-constructed. A negative size empties the array.
    void SetSize(int size) { m_items.resize(size > 0 ? static_cast<std::size_t>(size) : 0); }

    const T& GetAt(int i) const { return m_items[Index(i)]; }
    T& GetAt(int i) { return m_items[Index(i)]; }
    T& ElementAt(int i) { return m_items[Index(i)]; }
    void SetAt(int i, const T& value) { m_items[Index(i)] = value; }
    const T& operator[](int i) const { return m_items[Index(i)]; }
    T& operator[](int i) { return m_items[Index(i)]; }
    const T* GetData() const { return m_items.data(); }
    T* GetData() { return m_items.data(); }

    // Appends a copy and gives its index.
    int Add(const T& value)
    {
        m_items.push_back(value);
        return GetSize() - 1;
    }
    void Append(const CQVArray& other)
    {
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    }
    void Copy(const CQVArray& other) { m_items = other.m_items; }

    // Inserts count copies before index i; an index past the end first grows the array
    // to i (as the classic array class does).
    void InsertAt(int i, const T& value, int count = 1)
    {
        if (i < 0 || count <= 0)
            return;
        if (i > GetSize())
            SetSize(i);
        m_items.insert(m_items.begin() + i, static_cast<std::size_t>(count), value);
    }
    // Removes count elements from index i; the part outside the array is ignored.
    void RemoveAt(int i, int count = 1)
    {
        if (i < 0 || i >= GetSize() || count <= 0)
            return;
        const int last = (count > GetSize() - i) ? GetSize() : i + count;
        m_items.erase(m_items.begin() + i, m_items.begin() + last);
    }
    void RemoveAll() { m_items.clear(); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }

    bool operator==(const CQVArray& other) const { return m_items == other.m_items; }
    bool operator!=(const CQVArray& other) const { return m_items != other.m_items; }

private:
    std::size_t Index(int i) const
    {
        assert(i >= 0 && i < GetSize());
        return static_cast<std::size_t>(i);
    }

    std::vector<T> m_items;
};
