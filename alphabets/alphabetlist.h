#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillora {

/// The alphabets the selector offers, in order; duplicates and empty alphabets stay. All
/// alphabets share one buffer of code units, so a template of many short lines costs no heap
/// block per line; an entry is a view into that buffer, valid while the list lives unchanged.
class AlphabetList {
 public:
  using value_type = std::u16string_view;
  using size_type = std::size_t;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::u16string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::u16string_view;

    const_iterator() = default;
    std::u16string_view operator*() const { return (*list)[index]; }
    std::u16string_view operator[](difference_type k) const {
      return (*list)[index + static_cast<std::size_t>(k)];
    }
    const_iterator& operator++() { return ++index, *this; }
    const_iterator operator++(int) { return {list, index++}; }
    const_iterator& operator--() { return --index, *this; }
    const_iterator operator--(int) { return {list, index--}; }
    const_iterator& operator+=(difference_type k) {
      index += static_cast<std::size_t>(k);
      return *this;
    }
    const_iterator& operator-=(difference_type k) {
      index -= static_cast<std::size_t>(k);
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type k) { return it += k; }
    friend const_iterator operator+(difference_type k, const_iterator it) { return it += k; }
    friend const_iterator operator-(const_iterator it, difference_type k) { return it -= k; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return static_cast<difference_type>(a.index) - static_cast<difference_type>(b.index);
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.index == b.index; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.index <=> b.index; }

   private:
    friend class AlphabetList;
    const_iterator(const AlphabetList* of, std::size_t at) : list(of), index(at) {}
    const AlphabetList* list = nullptr;
    std::size_t index = 0;
  };
  using iterator = const_iterator;

  AlphabetList() = default;
  AlphabetList(std::initializer_list<std::u16string_view> alphabets) {
    assign(alphabets.begin(), alphabets.end());
  }
  template <typename Iterator>
  AlphabetList(Iterator first, Iterator last) {
    assign(first, last);
  }
  AlphabetList(const AlphabetList& other);
  AlphabetList& operator=(const AlphabetList& other);
  AlphabetList(AlphabetList&& other) noexcept;
  AlphabetList& operator=(AlphabetList&& other) noexcept;
  ~AlphabetList() = default;

  template <typename Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    for (; first != last; ++first) push_back(*first);
  }
  /// Appends a copy of `alphabet`.
  void push_back(std::u16string_view alphabet);
  void pop_back();
  void clear();
  /// Room for `alphabets` more entries holding `units` code units in all.
  void reserve(std::size_t alphabets, std::size_t units);

  std::size_t size() const { return ends.size(); }
  bool empty() const { return ends.empty(); }
  std::u16string_view operator[](std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends[k - 1];
    return {units + begin, ends[k] - begin};
  }
  std::u16string_view front() const { return (*this)[0]; }
  std::u16string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  /// A copy of each entry, for callers that want strings of their own.
  std::vector<std::u16string> ToStrings() const;

  friend bool operator==(const AlphabetList& a, const AlphabetList& b) {
    return a.ends == b.ends &&
           std::u16string_view(a.units, a.Stored()) == std::u16string_view(b.units, b.Stored());
  }

  // A line gathered in pieces, as a reader finds them: it joins the list at EndLine and is
  // dropped by DropLine or by the next StartLine.
  void StartLine() { used = Stored(); }
  /// Room for `count` more units of the open line, left for the caller to write at once, and
  /// for `overrun` units past them that the caller may scribble on.
  char16_t* ExtendLine(std::size_t count, std::size_t overrun = 0) {
    if (count + overrun > capacity - used) Grow(used + count + overrun);
    return units + std::exchange(used, used + count);
  }
  /// Gives back the last `count` units of the open line.
  void ShrinkLine(std::size_t count) { used -= count; }
  std::size_t OpenLineLength() const { return used - Stored(); }
  void EndLine() { ends.push_back(used); }
  void DropLine() { used = Stored(); }

 private:
  std::size_t Stored() const { return ends.empty() ? 0 : ends.back(); }
  void Grow(std::size_t atLeast);

  // The units of all entries one after another, then the open line; nothing is
  // zero-filled before it is written.
  std::unique_ptr<char16_t[]> storage;
  char16_t* units = nullptr;  // within `storage`
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::vector<std::size_t> ends;  // where each entry ends in `units`
};

}  // namespace quillora
