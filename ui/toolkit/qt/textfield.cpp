#include "ui/toolkit/qt/textfield.h"

#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quillora::toolkit {
namespace {

QString WithLineFeeds(QString text) {
  text.replace(QChar::ParagraphSeparator, u'\n');
  return text;
}

bool BreaksLine(char16_t unit) {
  return unit == u'\n' || unit == u'\r' || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1;
}

// The text as the document stores it once inserted: every line break one U+2029.
QString AsDocumentText(const QString& text) {
  if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return BreaksLine(c.unicode()); })) {
    return text;
  }
  QString stored;
  stored.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    stored += BreaksLine(unit) ? QChar(QChar::ParagraphSeparator) : text[i];
  }
  return stored;
}

}  // namespace

TextField::TextField(QWidget* parent) : QPlainTextEdit(parent) {}

QString TextField::Content() const { return WithLineFeeds(document()->toRawText()); }

void TextField::ReplaceContent(const QString& text) {
  const QString target = AsDocumentText(text);
  const QString current = document()->toRawText();
  const qsizetype shorter = std::min(current.size(), target.size());
  qsizetype prefix =
      std::mismatch(current.cbegin(), current.cbegin() + shorter, target.cbegin()).first -
      current.cbegin();
  qsizetype suffix =
      std::mismatch(current.crbegin(), current.crbegin() + (shorter - prefix), target.crbegin())
          .first -
      current.crbegin();
  if (prefix == current.size() && prefix == target.size()) return;
  // Never cut a surrogate pair: an edit boundary between its halves could leave the cursor
  // inside a character.
  if (prefix > 0 && current[prefix - 1].isHighSurrogate()) --prefix;
  if (suffix > 0 && current[current.size() - suffix].isLowSurrogate()) --suffix;

  // The program's writes are no steps the user could undo, and a history of whole results
  // would grow with every refresh.
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  // One edit block: the document is laid out once at its end, not again for every step.
  cursor.beginEditBlock();
  cursor.setPosition(static_cast<int>(prefix));
  cursor.setPosition(static_cast<int>(current.size() - suffix), QTextCursor::KeepAnchor);
  const QString inserted = target.mid(prefix, target.size() - suffix - prefix);
  if (inserted.isEmpty()) {
    cursor.removeSelectedText();
  } else {
    cursor.insertText(inserted);
  }
  cursor.endEditBlock();
  document()->setUndoRedoEnabled(true);
}

QMimeData* TextField::createMimeDataFromSelection() const {
  auto* mime = new QMimeData;
  mime->setText(WithLineFeeds(textCursor().selectedText()));
  return mime;
}

bool TextField::canInsertFromMimeData(const QMimeData* source) const {
  return source != nullptr && source->hasText();
}

// Qt 6.4's own insertion reads the first offered format without looking whether there is one,
// and a clipboard whose owner went away before it listed its formats offers none: a null read
// (seen as a crash on Ctrl+V). Asking for the text alone is safe with an empty list.
void TextField::insertFromMimeData(const QMimeData* source) {
  if (source == nullptr || isReadOnly()) return;
  const QString text = source->text();
  if (text.isEmpty()) return;
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  cursor.insertText(text);
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

}  // namespace quillora::toolkit
