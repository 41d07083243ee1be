#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tovaka {

// A small map that keeps its keys in insertion order, for maps whose stored JSON form follows that order.
// Setting an existing key replaces its value in place; a new key goes to the end.
template <typename K, typename V>
class OrderedMap {
public:
    using Entry = std::pair<K, V>;
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) set(e.first, e.second);
    }

    void set(const K& key, V value) {
        auto it = findEntry(key);
        if (it != entries_.end())
            it->second = std::move(value);
        else
            entries_.emplace_back(key, std::move(value));
    }

    // False when the key was not there.
    bool remove(const K& key) {
        auto it = findEntry(key);
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }

    // Null when the key is not there.
    const V* find(const K& key) const {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
        return it == entries_.end() ? nullptr : &it->second;
    }

    bool contains(const K& key) const { return find(key) != nullptr; }
    bool isEmpty() const { return entries_.empty(); }
    int size() const { return static_cast<int>(entries_.size()); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // Same entries in the same order.
    bool operator==(const OrderedMap&) const = default;

private:
    typename std::vector<Entry>::iterator findEntry(const K& key) {
        return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == key; });
    }

    std::vector<Entry> entries_;
};

}  // namespace tovaka
