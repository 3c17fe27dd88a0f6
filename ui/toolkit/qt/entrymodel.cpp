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

// What the list shows of an entry: what fits of it in the field, with an ellipsis when that is
// not all. Made only for a row that is drawn; at most twice as many units as the field is wide
// are laid out, since no character that takes room is narrower than a pixel or more than two
// units long.
QString ShownEntry(const QComboBox& list, std::u16string_view text) {
  QStyleOptionComboBox option;
  option.initFrom(&list);
  const int width =
      list.style()
          ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list)
          .width() -
      2;
  const std::size_t bound = 2 * static_cast<std::size_t>(std::max(width, 1));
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
      // A long entry is spoken as a prefix of its own, not as far as it fits.
      return BoundedPrefix(text, LongestAccessibleText);
    default:
      return {};
  }
}

QModelIndexList EntryModel::match(const QModelIndex& start, int role, const QVariant& value,
                                  int hits, Qt::MatchFlags flags) const {
  // A key typed on the closed list looks for the next entry that starts with it. The entries
  // themselves are compared: what a row shows is made by measuring it, for every row passed.
  if (role != Qt::DisplayRole || (flags & Qt::MatchTypeMask) != Qt::MatchStartsWith ||
      !start.isValid() || start.model() != this || Size() == 0) {
    return QAbstractListModel::match(start, role, value, hits, flags);
  }
  const QString wanted = value.toString();
  const Qt::CaseSensitivity cases =
      flags.testFlag(Qt::MatchCaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const std::size_t from = static_cast<std::size_t>(start.row());
  const std::size_t passed = flags.testFlag(Qt::MatchWrap) ? Size() : Size() - from;
  QModelIndexList found;
  for (std::size_t k = 0; k < passed && (hits < 0 || found.size() < hits); ++k) {
    const std::size_t row = (from + k) % Size();
    const std::u16string_view text = entries[row];
    if (QStringView(text.data(), static_cast<qsizetype>(text.size())).startsWith(wanted, cases)) {
      found << index(static_cast<int>(row));
    }
  }
  return found;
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
