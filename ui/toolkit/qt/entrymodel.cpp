#include "ui/toolkit/qt/entrymodel.h"

#include <QFontMetrics>
#include <QString>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace quillora::toolkit::qt {
namespace {

// An accessible name longer than this tells nothing a listener can take in.
constexpr std::size_t LongestAccessibleText = 1024;

QString ToQString(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

// At most `bound` units of `text` from its start, cut between two grapheme clusters, with an
// ellipsis when anything was cut.
QString BoundedPrefix(std::u16string_view text, std::size_t bound) {
  if (text.size() <= bound) return ToQString(text);
  // The boundary at `bound` depends on a few units around it alone: a slice is enough, and
  // finding boundaries costs nothing for the rest.
  const QString slice = ToQString(text.substr(0, bound + 64));
  QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, slice);
  clusters.setPosition(static_cast<qsizetype>(bound));
  if (!clusters.isAtBoundary()) clusters.toPreviousBoundary();
  return slice.left(std::max<qsizetype>(clusters.position(), 0)) + QChar(0x2026);
}

// What the list shows of an entry: an entry longer than its field could ever show is cut to
// what fits, with an ellipsis. Shorter ones stay as they are and unmeasured: the box lays out
// the text it draws anyway.
QString ShownEntry(const QComboBox& list, std::u16string_view text) {
  QStyleOptionComboBox option;
  option.initFrom(&list);
  const int width =
      list.style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list)
          .width() -
      2;
  // No character that takes room is narrower than a pixel, or more than two units long.
  const std::size_t bound = 2 * static_cast<std::size_t>(std::max(width, 1));
  if (text.size() <= bound) return ToQString(text);
  return list.fontMetrics().elidedText(BoundedPrefix(text, bound), Qt::ElideRight, width);
}

}  // namespace

EntryModel::EntryModel(QComboBox* owner) : QAbstractListModel(owner), list(owner) {}

int EntryModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(entries.Size());
}

QVariant EntryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= Size()) {
    return {};
  }
  const std::u16string_view text = entries[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return ShownEntry(*list, text);
    case Qt::AccessibleTextRole:
      // A long entry is spoken as a prefix of its own; others as shown.
      if (text.size() > LongestAccessibleText) return BoundedPrefix(text, LongestAccessibleText);
      return {};
    default:
      return {};
  }
}

void EntryModel::Insert(std::size_t at, std::u16string_view text) {
  at = std::min(at, Size());
  beginInsertRows(QModelIndex(), static_cast<int>(at), static_cast<int>(at));
  entries.Insert(at, text);
  endInsertRows();
}

void EntryModel::Assign(std::vector<std::u16string_view> texts) {
  beginResetModel();
  entries.Assign(std::move(texts));
  endResetModel();
}

}  // namespace quillora::toolkit::qt
