// A vector of one word: a pointer to its count, its room and its elements
// in one block, null while it has never held any. A model holds its named
// lists by the hundred thousand (the columns of each table, index and key,
// the referenced columns of each key), most of them short: three words of
// std::vector each would make every index and key a step of the object
// arena larger. It keeps the part of std::vector's interface the lists use,
// with pointers for iterators, invalidated as std::vector's are.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace qor {

template <class T>
class TCompactVector {
 public:
  TCompactVector() = default;
  ~TCompactVector() { Free(); }
  TCompactVector(TCompactVector&& aOther) noexcept : fBlock(std::exchange(aOther.fBlock, nullptr)) {}
  TCompactVector& operator=(TCompactVector&& aOther) noexcept {
    if (this != &aOther) {
      Free();
      fBlock = std::exchange(aOther.fBlock, nullptr);
    }
    return *this;
  }
  // A list of plain pointers copies; one that owns its elements does not.
  TCompactVector(const TCompactVector& aOther)
    requires std::is_copy_constructible_v<T>
      : TCompactVector(aOther.begin(), aOther.end()) {}
  TCompactVector& operator=(const TCompactVector& aOther)
    requires std::is_copy_constructible_v<T>
  {
    if (this != &aOther) *this = TCompactVector(aOther);
    return *this;
  }
  // The elements of a range, moved or copied in.
  template <class It>
  TCompactVector(It aFirst, It aLast) {
    const auto n = static_cast<std::size_t>(std::distance(aFirst, aLast));
    if (n == 0) return;
    Allocate(n);
    try {
      std::uninitialized_copy(aFirst, aLast, Items());
    } catch (...) {
      // The elements made so far are gone; the block goes with them.
      ::operator delete(std::exchange(fBlock, nullptr));
      throw;
    }
    fBlock->Count = static_cast<std::uint32_t>(n);
  }

  std::size_t size() const { return fBlock ? fBlock->Count : 0; }
  std::size_t capacity() const { return fBlock ? fBlock->Capacity : 0; }
  bool empty() const { return size() == 0; }
  T* data() { return fBlock ? Items() : nullptr; }
  const T* data() const { return fBlock ? Items() : nullptr; }
  T* begin() { return data(); }
  T* end() { return data() + size(); }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size(); }
  T& operator[](std::size_t i) { return Items()[i]; }
  const T& operator[](std::size_t i) const { return Items()[i]; }
  T& at(std::size_t i) { return Items()[Checked(i)]; }
  const T& at(std::size_t i) const { return Items()[Checked(i)]; }
  T& back() { return Items()[size() - 1]; }
  const T& back() const { return Items()[size() - 1]; }

  void reserve(std::size_t aCapacity) {
    if (aCapacity > capacity()) Regrow(aCapacity);
  }
  // Gives back the room past the last element (all of it when empty).
  void shrink_to_fit() {
    if (size() == capacity()) return;
    if (empty()) {
      Free();
      return;
    }
    Regrow(size());
  }
  void clear() {
    std::destroy(begin(), end());
    if (fBlock) fBlock->Count = 0;
  }

  // An argument is not an element of the vector itself, which a growth
  // would move away before the new element is made of it.
  template <class... A>
  T& emplace_back(A&&... aArgs) {
    if (size() == capacity()) Regrow(Grown());
    T* slot = ::new (static_cast<void*>(end())) T(std::forward<A>(aArgs)...);
    ++fBlock->Count;
    return *slot;
  }
  void push_back(T&& aValue) { emplace_back(std::move(aValue)); }

  T* insert(const T* aAt, T&& aValue) {
    const std::size_t at = static_cast<std::size_t>(aAt - begin());
    emplace_back(std::move(aValue));
    std::rotate(begin() + at, end() - 1, end());
    return begin() + at;
  }
  T* erase(const T* aAt) { return erase(aAt, aAt + 1); }
  T* erase(const T* aFirst, const T* aLast) {
    T* first = begin() + (aFirst - begin());
    T* last = begin() + (aLast - begin());
    // An empty range moves nothing: moving each element onto itself would
    // leave a text empty.
    if (first == last) return first;
    T* newEnd = std::move(last, end(), first);
    std::destroy(newEnd, end());
    if (fBlock) fBlock->Count = static_cast<std::uint32_t>(newEnd - begin());
    return first;
  }

 private:
  struct THeader {
    std::uint32_t Count;
    std::uint32_t Capacity;
  };
  // The elements follow the header at an offset that keeps them aligned.
  static constexpr std::size_t kItemsAt = (sizeof(THeader) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t));
  // A growth moves the elements one by one and cannot undo a move that throws.
  static_assert(std::is_nothrow_move_constructible_v<T>);

  T* Items() const { return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(fBlock) + kItemsAt)); }
  std::size_t Checked(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("TCompactVector::at");
    return i;
  }
  std::size_t Grown() const { return capacity() < 2 ? capacity() + 1 : capacity() * 2; }

  void Allocate(std::size_t aCapacity) {
    void* raw = ::operator new(kItemsAt + aCapacity * sizeof(T));
    fBlock = ::new (raw) THeader{0, static_cast<std::uint32_t>(aCapacity)};
  }
  // Moves the elements to a block of that room.
  void Regrow(std::size_t aCapacity) {
    THeader* old = fBlock;
    T* from = begin();
    const std::size_t n = size();
    Allocate(aCapacity);
    if (old) {
      std::uninitialized_move(from, from + n, Items());
      fBlock->Count = static_cast<std::uint32_t>(n);
      std::destroy(from, from + n);
      ::operator delete(old);
    }
  }
  void Free() {
    if (!fBlock) return;
    std::destroy(begin(), end());
    ::operator delete(fBlock);
    fBlock = nullptr;
  }

  THeader* fBlock = nullptr;
};

// Removes the elements aPred holds for; returns how many.
template <class T, class P>
std::size_t erase_if(TCompactVector<T>& aVector, P aPred) {
  T* newEnd = std::remove_if(aVector.begin(), aVector.end(), aPred);
  const auto n = static_cast<std::size_t>(aVector.end() - newEnd);
  aVector.erase(newEnd, aVector.end());
  return n;
}

}  // namespace qor
