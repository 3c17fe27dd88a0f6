#pragma once

#include <QAbstractListModel>
#include <QComboBox>
#include <QVariant>

#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/toolkit/entrylist.h"

namespace quillora::toolkit::qt {

/// A drop-down list's entries as its combo box reads them: what an entry shows and says is
/// made when the box or its open list asks for that row, never for the rows it does not draw.
class EntryModel : public QAbstractListModel {
 public:
  /// Entries for `owner`, which owns the model and gives the width and font an entry is cut to.
  explicit EntryModel(QComboBox* owner);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                        Qt::MatchFlags flags) const override;

  std::size_t Size() const { return entries.Size(); }
  std::u16string_view Entry(std::size_t k) const { return entries[k]; }
  void Insert(std::size_t at, std::u16string_view text);
  void Assign(std::vector<std::u16string_view> texts);

 private:
  QComboBox* list;
  EntryList entries;
};

}  // namespace quillora::toolkit::qt
