/*
 * Draws the drop-down list's rows and answers for their text from the entries in State(), so the
 * combo box itself need not hold strings. The window procedure passes WM_MEASUREITEM and
 * WM_DRAWITEM to MeasureEntry and DrawEntry, which use the same font, so height and drawing agree.
 * GiveSpokenEntries subclasses the box and its open list; from then on AnswerSpokenEntries replies
 * to text queries and typed characters. A list is found through its window handle, and its number
 * selects its entries.
 */
#include "ui/toolkit/win32/listentries.h"

// windows.h first: the common-controls header builds on its types.
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>

#include "ui/toolkit/clustercut.h"
#include "ui/toolkit/win32/toolkitstate.h"

namespace quillora::toolkit::win32 {
namespace {

// An accessible name longer than this tells nothing a listener can take in.
constexpr std::size_t LongestSpokenText = 1024;
// The procedure and this number together name the subclass, so setting and removing it must use
// the same pair.
constexpr UINT_PTR SpokenEntriesId = 1;

const ChildControl* ListOf(HWND window) {
  const ChildControl* control = Find(window);
  return control != nullptr && control->kind == Kind::DropDownList ? control : nullptr;
}

// What fits of `text` in `width` pixels with the font selected into `context`, with an
// ellipsis when that is not all. At most twice as many units as the room is wide are
// measured, since no character that takes room is narrower or more than two units long.
std::wstring ShownEntry(HDC context, std::u16string_view text, int width) {
  width = std::max(width, 1);
  // For a width of 100 pixels at most 200 units are converted and measured, however long the entry
  // is.
  const std::size_t measured = std::min(text.size(), 2 * static_cast<std::size_t>(width));
  const std::wstring units = Wide(text.substr(0, measured));
  // Gives how many leading units fit in `room` pixels; `fit` stays 0 if the measuring call fails.
  const auto fitting = [&](int room) {
    INT fit = 0;
    SIZE size{};
    ::GetTextExtentExPointW(context, units.data(), static_cast<int>(units.size()), room, &fit,
                            nullptr, &size);
    return static_cast<std::size_t>(std::max(fit, 0));
  };
  // Both tests are needed: a measured prefix may fit although the entry goes on after it.
  if (measured == text.size() && fitting(width) == text.size()) return units;
  SIZE ellipsis{};
  ::GetTextExtentPoint32W(context, L"\u2026", 1, &ellipsis);
  // The ellipsis takes its room first: with 100 pixels and an ellipsis of 10, the text is fitted
  // into 90. The `0L` matches the LONG in SIZE, as std::max needs both arguments of one type.
  const std::size_t cut = ClusterCut(text, fitting(std::max(width - ellipsis.cx, 0L)));
  return units.substr(0, cut) + L"\u2026";
}

// The entry `index` of `list` as it is spoken; false when there is none.
bool SpokenEntry(const ChildControl& list, WPARAM index, std::wstring& spoken) {
  const EntryList& entries = State().entries[list.number];
  // The index is unsigned, so a -1 sent as "no entry" becomes a huge number and is refused here
  // too.
  if (index >= entries.Size()) return false;
  const std::u16string_view text = entries[index];
  spoken = text.size() <= LongestSpokenText
               ? Wide(text)
               : Wide(text.substr(0, ClusterCut(text, LongestSpokenText))) + L"\u2026";
  return true;
}

// Copies at most `room` - 1 units, ends them with a terminator and returns the count without it: 8
// units into a room of 5 give 4 and the terminator.
LRESULT CopyOut(const std::wstring& text, wchar_t* into, std::size_t room) {
  if (into == nullptr || room == 0) return 0;
  const std::size_t copied = std::min(text.size(), room - 1);
  std::wmemcpy(into, text.data(), copied);
  into[copied] = L'\0';
  return static_cast<LRESULT>(copied);
}

// A character typed on the list picks the next entry that starts with it, in either case, as
// a list that holds its strings does.
bool PickByCharacter(HWND box, const ChildControl& list, wchar_t typed) {
  // Control characters such as Enter, Escape and Backspace, and halves of surrogate pairs, are
  // left to the default handling.
  if (typed < L' ' || (typed >= 0xD800 && typed < 0xE000)) return false;
  const EntryList& entries = State().entries[list.number];
  if (entries.Size() == 0) return true;
  // CharUpperW takes a value with zero upper bits as one character, not as a pointer to a string,
  // and returns the uppercase character the same way.
  const auto folded = [](wchar_t unit) {
    return static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(
        ::CharUpperW(reinterpret_cast<wchar_t*>(static_cast<std::uintptr_t>(unit)))));
  };
  const wchar_t wanted = folded(typed);
  const LRESULT selected = ::SendMessageW(box, CB_GETCURSEL, 0, 0);
  // The search starts after the selected row, so typing the same letter again steps through its
  // entries. With 5 entries and row 3 selected the order is 4, 0, 1, 2, 3.
  const std::size_t from = selected < 0 ? 0 : static_cast<std::size_t>(selected) + 1;
  for (std::size_t k = 0; k < entries.Size(); ++k) {
    const std::size_t row = (from + k) % entries.Size();
    const std::u16string_view text = entries[row];
    if (text.empty() || folded(static_cast<wchar_t>(text[0])) != wanted) continue;
    // Coming round to the selected row changes nothing, so nothing is reported. Otherwise
    // CBN_SELCHANGE is sent by hand, because CB_SETCURSEL doesn't notify the parent and the change
    // would raise no event.
    if (static_cast<LRESULT>(row) != selected) {
      ::SendMessageW(box, CB_SETCURSEL, row, 0);
      ::SendMessageW(::GetParent(box), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(box), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(box));
    }
    break;
  }
  return true;
}

// Runs for two windows, the combo box and its open list. `box` is the combo box in both cases, so
// the control is found even when `window` is the list.
LRESULT CALLBACK AnswerSpokenEntries(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR box) {
  const ChildControl* list = ListOf(reinterpret_cast<HWND>(box));
  std::wstring spoken;
  const bool isBox = window == reinterpret_cast<HWND>(box);
  switch (message) {
    case CB_GETLBTEXTLEN:
    case LB_GETTEXTLEN:
      if (list == nullptr) break;
      // CB_ERR and LB_ERR are both -1, so one result serves both kinds of message.
      return SpokenEntry(*list, wParam, spoken) ? static_cast<LRESULT>(spoken.size()) : CB_ERR;
    case CB_GETLBTEXT:
    case LB_GETTEXT:
      // The caller's buffer holds the length GETTEXTLEN gave and the terminator.
      if (list == nullptr) break;
      if (!SpokenEntry(*list, wParam, spoken)) return CB_ERR;
      return CopyOut(spoken, reinterpret_cast<wchar_t*>(lParam), spoken.size() + 1);
    case WM_GETTEXTLENGTH:
    case WM_GETTEXT: {
      // Only the box's window text is the selected entry; the open list keeps its own.
      if (list == nullptr || !isBox) break;
      const LRESULT selected = ::SendMessageW(window, CB_GETCURSEL, 0, 0);
      if (selected < 0 || !SpokenEntry(*list, static_cast<WPARAM>(selected), spoken)) {
        spoken.clear();
      }
      if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(spoken.size());
      // For WM_GETTEXT, wParam is the buffer's size in units, terminator included, as CopyOut
      // expects.
      return CopyOut(spoken, reinterpret_cast<wchar_t*>(lParam), wParam);
    }
    case WM_CHAR:
      if (list != nullptr &&
          PickByCharacter(reinterpret_cast<HWND>(box), *list, static_cast<wchar_t>(wParam))) {
        return 0;
      }
      break;
    // The subclass must be gone before its window is; the message still goes on down the chain.
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(window, AnswerSpokenEntries, SpokenEntriesId);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// 16 stands in when the screen's context or the font's metrics can't be had, so a row never gets a
// height from a failed measurement.
int EntryHeight() {
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return 16;
  const HGDIOBJ previous = ::SelectObject(screen, State().font);
  TEXTMETRICW metrics{};
  const bool measured = ::GetTextMetricsW(screen, &metrics) != 0;
  ::SelectObject(screen, previous);
  ::ReleaseDC(nullptr, screen);
  return measured ? static_cast<int>(metrics.tmHeight) : 16;
}

// Goes by control type alone, since this structure, unlike the one for drawing, carries no window
// handle.
bool MeasureEntry(MEASUREITEMSTRUCT& item) {
  if (item.CtlType != ODT_COMBOBOX) return false;
  item.itemHeight = static_cast<UINT>(EntryHeight());
  return true;
}

bool DrawEntry(const DRAWITEMSTRUCT& item) {
  const ChildControl* list = item.CtlType == ODT_COMBOBOX ? ListOf(item.hwndItem) : nullptr;
  if (list == nullptr) return false;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  ::FillRect(item.hDC, &item.rcItem, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  const EntryList& entries = State().entries[list->number];
  // An itemID of -1 means there is no entry to draw, as in a box without a selection; the
  // background and focus rectangle are still drawn.
  if (item.itemID != static_cast<UINT>(-1) && item.itemID < entries.Size()) {
    const HGDIOBJ previous = ::SelectObject(item.hDC, State().font);
    ::SetTextColor(item.hDC, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(item.hDC, TRANSPARENT);
    RECT room = item.rcItem;
    // The left margin is 2 pixels at 96 DPI and grows with it: at 144 DPI it is 3.
    room.left += ::MulDiv(2, State().dpi, 96);
    const std::wstring shown = ShownEntry(item.hDC, entries[item.itemID], room.right - room.left);
    ::DrawTextW(item.hDC, shown.c_str(), static_cast<int>(shown.size()), &room,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    ::SelectObject(item.hDC, previous);
  }
  // ODS_NOFOCUSRECT is set while the window's focus cues are hidden.
  if ((item.itemState & ODS_FOCUS) != 0 && (item.itemState & ODS_NOFOCUSRECT) == 0) {
    ::DrawFocusRect(item.hDC, &item.rcItem);
  }
  return true;
}

void GiveSpokenEntries(HWND list) {
  const auto box = reinterpret_cast<DWORD_PTR>(list);
  ::SetWindowSubclass(list, AnswerSpokenEntries, SpokenEntriesId, box);
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  // The open list is a separate window that gets its own messages, so it needs the subclass as
  // well.
  if (::GetComboBoxInfo(list, &info) && info.hwndList != nullptr) {
    ::SetWindowSubclass(info.hwndList, AnswerSpokenEntries, SpokenEntriesId, box);
  }
}

}  // namespace quillora::toolkit::win32
