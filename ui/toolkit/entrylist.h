#pragma once

#include <cstddef>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::toolkit {

/// The entries of a drop-down list as its backend holds them: views of texts the program keeps
/// (SetEntries) or of copies made here (AppendEntry). A backend reads an entry only when it
/// draws, speaks or gives it, so no entry is measured or copied because it is in the list.
class EntryList {
 public:
  std::size_t Size() const { return views.size(); }
  std::u16string_view operator[](std::size_t k) const { return views[k]; }

  /// Puts a copy of `text` at `at` (cut to the end).
  void Insert(std::size_t at, std::u16string_view text);
  /// Replaces every entry by views of the caller's texts, which must outlive them.
  void Assign(std::vector<std::u16string_view> texts);
  void Clear();

 private:
  std::vector<std::u16string_view> views;
  // Copies never move once made, so the views of them stay valid.
  std::forward_list<std::u16string> copies;
};

}  // namespace quillora::toolkit
