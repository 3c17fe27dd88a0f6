#pragma once

#include <QPlainTextEdit>
#include <QString>

#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {

// A multi-line field whose content goes in and out as the exact UTF-16 units, with LF for each
// line break. QPlainTextEdit's own plain-text paths turn U+00A0 into a space and U+2028 into a
// line feed, also when the user copies; this field keeps them. It also keeps the span of its
// text that edits changed since it was last asked, so that a reader can follow it by the edit.
class TextField : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TextField(QWidget* parent);

  /// The whole content, line breaks as LF.
  QString Content() const;
  /// The content's length in UTF-16 units, each line break one.
  qsizetype Length() const;
  /// `count` units from `start`, cut to the content, line breaks as LF.
  QString Span(qsizetype start, qsizetype count) const;

  /// Makes the content `text`, editing only the span that differs from what the field holds,
  /// so the layout work stays small and the view keeps its scroll position. LF, CR, CR LF,
  /// U+2029 and Qt's frame marks U+FDD0 and U+FDD1 each become one line break, the only
  /// units a text document cannot hold as they are. TakeChange reports it as whole.
  void ReplaceContent(const QString& text);
  /// Replaces `count` units from `start` (cut to the content) by `text`, each of its line-break
  /// units one line break. Not reported by TakeChange.
  void ReplaceSpan(qsizetype start, qsizetype count, QString text);

  /// What changed since the previous call: whole before the first and after ReplaceContent.
  TextChange TakeChange();

 protected:
  void paintEvent(QPaintEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  /// Pastes and drops take the plain text alone, as one undo step.
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void Record(int position, int removed, int added);
  // Lets the lines on show keep their shaped glyphs and the lines no longer shown drop them.
  void KeepGlyphsOfShownLines();
  // Replaces [start, start + count) of the stored text by `stored`, touching only what differs.
  void Edit(qsizetype start, qsizetype count, const QString& stored);

  bool editing = false;
  bool changedWhole = true;
  bool changed = false;
  qsizetype changeStart = 0;
  qsizetype changeRemoved = 0;
  qsizetype changeInserted = 0;
  qsizetype lengthWhenTaken = 0;
  // The block numbers whose layouts keep their glyphs, from the latest paint.
  int firstKept = 0;
  int endKept = 0;
};

}  // namespace quillora::toolkit
