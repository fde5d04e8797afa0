#pragma once
// A map that remembers the order of insertion: walking it yields the entries
// in the order they were added, and lookups by key are logarithmic. Used by
// the configuration tables, whose rows are walked in table order.

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

template <class Key, class Value>
class OrderedMap {
public:
    using Entry = std::pair<Key, Value>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    /// Adds `value` under `key` at the end. A key already present keeps its
    /// first value and place; the result says whether the entry was added.
    bool Add(Key key, Value value) {
        if (mIndex.find(key) != mIndex.end()) return false;
        mIndex.emplace(key, mEntries.size());
        mEntries.emplace_back(std::move(key), std::move(value));
        return true;
    }

    /// The value under `key`, or null. Accepts anything comparable with Key
    /// (a std::string_view for std::string keys).
    template <class K>
    const Value* Find(const K& key) const {
        auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : &mEntries[it->second].second;
    }
    template <class K>
    bool Contains(const K& key) const {
        return mIndex.find(key) != mIndex.end();
    }

    std::size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    /// The entry at `position` in insertion order.
    const Entry& at(std::size_t position) const { return mEntries.at(position); }
    const_iterator begin() const { return mEntries.begin(); }
    const_iterator end() const { return mEntries.end(); }

    void clear() {
        mEntries.clear();
        mIndex.clear();
    }

private:
    std::vector<Entry> mEntries;
    std::map<Key, std::size_t, std::less<>> mIndex;  // key -> position in mEntries
};
