// A keyed container with forgiving lookups: absent keys give nullptr, optionally a new value.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace qm {

template <typename K, typename V>
class Map {
 public:
  Map() = default;
  explicit Map(size_t capacity) { dictionary.reserve(capacity); }

  // With overrideExist an existing key is replaced; without it the old value stays and false is
  // returned with an error logged.
  bool Put(const K& key, V value, bool overrideExist = true) {
    if (overrideExist) dictionary.erase(key);
    auto [it, added] = dictionary.emplace(key, std::move(value));
    if (!added) eng::Log::Error("Map key already present");
    return added;
  }
  void Set(const K& key, V value) { Put(key, std::move(value), true); }

  // The stored value, or nullptr; with autoNew a value built from args is stored first (a failing
  // construction is logged and gives nullptr).
  template <typename... Args>
  V* Get(const K& key, bool autoNew = false, Args&&... args) {
    auto it = dictionary.find(key);
    if (it != dictionary.end()) return &it->second;
    if (!autoNew) return nullptr;
    try {
      return &dictionary.emplace(key, V(std::forward<Args>(args)...)).first->second;
    } catch (const std::exception& e) {
      eng::Log::Error(std::string("Map could not create a value: ") + e.what());
      return nullptr;
    }
  }
  const V* Get(const K& key) const {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : &it->second;
  }
  V* operator[](const K& key) { return Get(key); }

  std::optional<V> Remove(const K& key) {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return std::nullopt;
    V v = std::move(it->second);
    dictionary.erase(it);
    return v;
  }
  bool Contains(const K& key) const { return dictionary.count(key) != 0; }
  V* GetFirst() { return dictionary.empty() ? nullptr : &dictionary.begin()->second; }

  std::vector<std::pair<K, V>> EntryArray() const { return {dictionary.begin(), dictionary.end()}; }
  std::vector<K> Keys() const {
    std::vector<K> out;
    for (const auto& [k, v] : dictionary) out.push_back(k);
    return out;
  }
  std::vector<V> Values() const {
    std::vector<V> out;
    for (const auto& [k, v] : dictionary) out.push_back(v);
    return out;
  }
  size_t Size() const { return dictionary.size(); }
  bool Empty() const { return dictionary.empty(); }
  bool NotEmpty() const { return !dictionary.empty(); }
  void Clear() { dictionary.clear(); }

  std::unordered_map<K, V> dictionary;
};

}  // namespace qm
