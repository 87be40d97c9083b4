// framework/utility_containers.h: a bounded object pool and a read-only dictionary view.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Norvane {

// Ownership moves with the pointer: Acquire gives the object to the caller, Release takes it back.
template <class T>
class IOtherObjectPool {
 public:
  virtual ~IOtherObjectPool() = default;
  virtual std::unique_ptr<T> Acquire() = 0;
  virtual void Release(std::unique_ptr<T> e) = 0;
};

// Keeps at most `maxCacheSize` idle objects; one released beyond that is disposed of
// (T::Dispose()) and freed.
template <class T>
class OtherObjectPool : public IOtherObjectPool<T> {
 public:
  explicit OtherObjectPool(int32_t maxCacheSize) : maxCacheSize_(maxCacheSize) {}

  std::unique_ptr<T> Acquire() override {
    // An empty pool is no error; a new object is made, so the limit bounds idle objects and not
    // those in use.
    if (pool_.empty()) return std::make_unique<T>();
    // Takes the most recently released object, in the state it was released in, since the pool
    // resets nothing.
    std::unique_ptr<T> e = std::move(pool_.back());
    pool_.pop_back();
    return e;
  }
  void Release(std::unique_ptr<T> e) override {
    if (!e) return;
    // The cast keeps the comparison signed, so a limit of 0 or below keeps nothing. With a limit
    // of 2, a release that finds two idle objects goes on to Dispose.
    if (static_cast<int32_t>(pool_.size()) < maxCacheSize_) {
      pool_.push_back(std::move(e));
      return;
    }
    // The object is freed when `e` goes out of scope, after Dispose has run.
    e->Dispose();
  }
  size_t IdleCount() const { return pool_.size(); }

 private:
  int32_t maxCacheSize_;
  std::vector<std::unique_ptr<T>> pool_;
};

// The error of every changing operation of ReadOnlyDictionary.
class NotSupportedError : public std::logic_error {
 public:
  NotSupportedError() : std::logic_error("This dictionary is read-only") {}
};

// Reads through to a map it does not own; every change raises NotSupportedError.
template <class Map>
class ReadOnlyDictionary {
 public:
  using key_type = typename Map::key_type;
  using mapped_type = typename Map::mapped_type;
  using value_type = typename Map::value_type;

  // Keeps only the address, so the map must outlive this view, and later changes to the map show
  // through it.
  explicit ReadOnlyDictionary(const Map& dictionary) : _dictionary(&dictionary) {}

  bool ContainsKey(const key_type& key) const {
    return _dictionary->find(key) != _dictionary->end();
  }
  bool TryGetValue(const key_type& key, mapped_type& value) const {
    auto it = _dictionary->find(key);
    // On a missing key `value` keeps what the caller had in it.
    if (it == _dictionary->end()) return false;
    value = it->second;
    return true;
  }
  // Raises std::out_of_range for a missing key.
  const mapped_type& operator[](const key_type& key) const { return _dictionary->at(key); }
  // Copies in the map's own iteration order, so Keys and Values match index by index as long as
  // the map is unchanged between the two calls.
  std::vector<key_type> Keys() const {
    std::vector<key_type> out;
    for (const auto& [k, v] : *_dictionary) out.push_back(k);
    return out;
  }
  std::vector<mapped_type> Values() const {
    std::vector<mapped_type> out;
    for (const auto& [k, v] : *_dictionary) out.push_back(v);
    return out;
  }
  size_t Count() const { return _dictionary->size(); }
  bool Contains(const value_type& pair) const {
    auto it = _dictionary->find(pair.first);
    // The key alone is not enough: for a map holding {1, 5}, the pair {1, 6} is not contained.
    return it != _dictionary->end() && it->second == pair.second;
  }
  std::vector<value_type> CopyTo() const { return {_dictionary->begin(), _dictionary->end()}; }
  auto begin() const { return _dictionary->begin(); }
  auto end() const { return _dictionary->end(); }
  bool IsReadOnly() const { return true; }

  [[noreturn]] void Add(const key_type&, const mapped_type&) { throw NotSupportedError(); }
  [[noreturn]] void Add(const value_type&) { throw NotSupportedError(); }
  [[noreturn]] bool Remove(const key_type&) { throw NotSupportedError(); }
  [[noreturn]] bool Remove(const value_type&) { throw NotSupportedError(); }
  [[noreturn]] void Set(const key_type&, const mapped_type&) { throw NotSupportedError(); }
  [[noreturn]] void Clear() { throw NotSupportedError(); }

 private:
  const Map* _dictionary;
};

}  // namespace Norvane
