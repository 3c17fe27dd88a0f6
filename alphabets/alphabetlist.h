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

class Utf16TextReader;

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

  std::size_t size() const { return spans.size(); }
  bool empty() const { return spans.empty(); }
  std::u16string_view operator[](std::size_t k) const {
    return {units + spans[k].begin, spans[k].end - spans[k].begin};
  }
  std::u16string_view front() const { return (*this)[0]; }
  std::u16string_view back() const { return (*this)[size() - 1]; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  friend bool operator==(const AlphabetList& a, const AlphabetList& b);

  // A line gathered in pieces, as a reader finds them: it joins the list at EndLine and is
  // dropped by DropLine or by the next StartLine.
  void StartLine() { used = lineStart; }
  /// Room for `count` more units of the open line, left for the caller to write at once.
  char16_t* ExtendLine(std::size_t count) {
    if (count > capacity - used) Grow(used + count);
    return units + std::exchange(used, used + count);
  }
  /// Gives back the last `count` units of the open line.
  void ShrinkLine(std::size_t count) { used -= count; }
  std::size_t OpenLineLength() const { return used - lineStart; }
  void EndLine() {
    spans.emplace_back(lineStart, used);
    lineStart = used;
  }
  void DropLine() { used = lineStart; }

 private:
  // A reader that splits a whole file in place puts its bytes here and marks the lines.
  friend class Utf16TextReader;

  struct Span {
    // Left unset, so that room for many entries costs no fill before they are written.
    Span() {}
    Span(std::size_t from, std::size_t to) : begin(from), end(to) {}
    std::size_t begin;
    std::size_t end;
  };

  void Grow(std::size_t atLeast);
  /// Room for `count` units past the open line's start; the open line is dropped.
  char16_t* RoomAtLineStart(std::size_t count);

  // The units of all entries, one after another or with gaps where a file's line ends
  // stood, then the open line; nothing is zero-filled before it is written.
  std::unique_ptr<char16_t[]> storage;
  char16_t* units = nullptr;  // within `storage`
  std::size_t used = 0;
  std::size_t capacity = 0;
  std::size_t lineStart = 0;  // where the open line begins, past every entry
  std::vector<Span> spans;    // where each entry begins and ends in `units`
};

}  // namespace quillora
