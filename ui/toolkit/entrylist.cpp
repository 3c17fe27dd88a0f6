/*
 * Orders the entries through views, with owned copies behind the inserted ones alone.
 */
#include "ui/toolkit/entrylist.h"

#include <algorithm>
#include <utility>

namespace quillora::toolkit {

void EntryList::Insert(std::size_t at, std::u16string_view text) {
  // Newest first whatever `at` is, so `front()` below is this copy.
  copies.emplace_front(text);
  views.insert(views.begin() + static_cast<std::ptrdiff_t>(std::min(at, views.size())),
               copies.front());
}

void EntryList::Assign(std::vector<std::u16string_view> texts) {
  // Frees the earlier copies, so `texts` must not view them.
  copies.clear();
  views = std::move(texts);
}

void EntryList::Clear() {
  views.clear();
  copies.clear();
}

}  // namespace quillora::toolkit
