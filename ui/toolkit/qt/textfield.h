#pragma once

#include <QPlainTextEdit>
#include <QString>

namespace quillora::toolkit {

// A multi-line field whose content goes in and out as the exact UTF-16 units, with LF for each
// line break. QPlainTextEdit's own plain-text paths turn U+00A0 into a space and U+2028 into a
// line feed, also when the user copies; this field keeps them.
class TextField : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TextField(QWidget* parent);

  /// The whole content, line breaks as LF.
  QString Content() const;

  /// Makes the content `text`, editing only the span that differs from what the field holds,
  /// so the layout work stays small and the view keeps its scroll position. LF, CR, CR LF,
  /// U+2029 and Qt's frame marks U+FDD0 and U+FDD1 each become one line break, the only
  /// units a text document cannot hold as they are.
  void ReplaceContent(const QString& text);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  /// Pastes and drops take the plain text alone, as one undo step.
  void insertFromMimeData(const QMimeData* source) override;
};

}  // namespace quillora::toolkit
