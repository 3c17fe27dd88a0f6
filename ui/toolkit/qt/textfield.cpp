#include "ui/toolkit/qt/textfield.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <string_view>

#include "ui/toolkit/textdiff.h"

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

// The same without joining CR LF: unit for unit, so positions keep their meaning.
QString AsDocumentUnits(QString text) {
  for (QChar& unit : text) {
    if (BreaksLine(unit.unicode())) unit = QChar::ParagraphSeparator;
  }
  return text;
}

std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString StoredSpan(QTextDocument* document, qsizetype start, qsizetype count) {
  QTextCursor cursor(document);
  cursor.setPosition(static_cast<int>(start));
  cursor.setPosition(static_cast<int>(start + count), QTextCursor::KeepAnchor);
  return cursor.selectedText();
}

}  // namespace

TextField::TextField(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this, &TextField::Record);
}

QString TextField::Content() const { return WithLineFeeds(document()->toRawText()); }

qsizetype TextField::Length() const { return document()->characterCount() - 1; }

QString TextField::Span(qsizetype start, qsizetype count) const {
  const qsizetype length = Length();
  start = std::clamp<qsizetype>(start, 0, length);
  count = std::clamp<qsizetype>(count, 0, length - start);
  return WithLineFeeds(StoredSpan(document(), start, count));
}

void TextField::ReplaceContent(const QString& text) {
  Edit(0, Length(), AsDocumentText(text));
  changedWhole = true;
}

void TextField::ReplaceSpan(qsizetype start, qsizetype count, QString text) {
  const qsizetype length = Length();
  start = std::clamp<qsizetype>(start, 0, length);
  count = std::clamp<qsizetype>(count, 0, length - start);
  Edit(start, count, AsDocumentUnits(std::move(text)));
}

void TextField::Edit(qsizetype start, qsizetype count, const QString& target) {
  const QString current = StoredSpan(document(), start, count);
  const TextChange differing = DifferingSpan(Units(current), Units(target));
  if (differing.None()) return;
  const auto prefix = static_cast<qsizetype>(differing.start);
  const qsizetype suffix = current.size() - prefix - static_cast<qsizetype>(differing.removed);
  // Never cut a surrogate pair, ours or one that runs across the span's edge: an edit boundary
  // between its halves could leave the caret inside a character.
  const qsizetype length = Length();
  qsizetype from = start + prefix;
  qsizetype to = start + count - suffix;
  QString inserted = target.mid(prefix, target.size() - suffix - prefix);
  if (from > 0 && document()->characterAt(static_cast<int>(from - 1)).isHighSurrogate()) {
    inserted.prepend(document()->characterAt(static_cast<int>(--from)));
  }
  if (to < length && document()->characterAt(static_cast<int>(to)).isLowSurrogate()) {
    inserted.append(document()->characterAt(static_cast<int>(to++)));
  }

  editing = true;
  // The program's writes are no steps the user could undo, and a history of whole results
  // would grow with every refresh.
  document()->setUndoRedoEnabled(false);
  QTextCursor cursor(document());
  // One edit block: the document is laid out once at its end, not again for every step.
  cursor.beginEditBlock();
  cursor.setPosition(static_cast<int>(from));
  cursor.setPosition(static_cast<int>(to), QTextCursor::KeepAnchor);
  if (inserted.isEmpty()) {
    cursor.removeSelectedText();
  } else {
    cursor.insertText(inserted);
  }
  cursor.endEditBlock();
  document()->setUndoRedoEnabled(true);
  editing = false;
}

void TextField::Record(int position, int removed, int added) {
  if (editing || changedWhole) return;
  if (!changed) {
    changed = true;
    changeStart = position;
    changeRemoved = removed;
    changeInserted = added;
    return;
  }
  // Both spans in the coordinates of the text between the two edits: one span covering both,
  // with its end carried back to the text before the first and on to the text after the second.
  const qsizetype start = std::min<qsizetype>(changeStart, position);
  const qsizetype end = std::max<qsizetype>(changeStart + changeInserted, position + removed);
  changeRemoved = end - changeInserted + changeRemoved - start;
  changeInserted = end - removed + added - start;
  changeStart = start;
}

TextChange TextField::TakeChange() {
  const qsizetype length = Length();
  TextChange change;
  if (changedWhole) {
    change.whole = true;
  } else if (changed) {
    qsizetype start = changeStart;
    qsizetype removed = changeRemoved;
    qsizetype inserted = changeInserted;
    // Some edits (a whole new text, for one) count the document's closing paragraph mark, which
    // is no unit of the content, on both sides.
    if (const qsizetype beyond = start + inserted - length; beyond > 0) {
      inserted -= beyond;
      removed -= beyond;
    }
    if (start < 0 || removed < 0 || inserted < 0 || start + removed > lengthWhenTaken ||
        lengthWhenTaken - removed + inserted != length) {
      change.whole = true;
    } else {
      change.start = static_cast<std::size_t>(start);
      change.removed = static_cast<std::size_t>(removed);
      change.inserted = static_cast<std::size_t>(inserted);
    }
  }
  changedWhole = false;
  changed = false;
  lengthWhenTaken = length;
  return change;
}

void TextField::paintEvent(QPaintEvent* event) {
  KeepGlyphsOfShownLines();
  QPlainTextEdit::paintEvent(event);
}

namespace {

// Qt shapes a line's text anew at every layout and every paint and then drops the glyphs, so
// a typed key cost each field's changed line three shapings; lines of many scripts and
// fallback fonts cost most. Lines on show keep theirs, laid out once per edit. Longer lines
// than this would hold tens of bytes per unit, and shape at their own pace anyway.
constexpr int LongestKeptLine = 4096;

// What a shown line's layout is given, told apart from an input method's formats.
const QList<QTextLayout::FormatRange>& OwnFormats() {
  static const QList<QTextLayout::FormatRange> formats{{0, 0, QTextCharFormat()}};
  return formats;
}

}  // namespace

void TextField::KeepGlyphsOfShownLines() {
  QTextDocument* document = this->document();
  const int height = viewport()->height();
  const QPointF offset = contentOffset();
  QTextBlock block = firstVisibleBlock();
  const int first = block.blockNumber();
  int end = first;
  for (; block.isValid(); block = block.next()) {
    // Before the block's geometry is asked for, which lays it out.
    QTextLayout* layout = block.layout();
    const bool keep = block.length() <= LongestKeptLine;
    layout->setCacheEnabled(keep);
    // Drawing looks up each script run's format in the document, two tree walks each time, and
    // a line of many scripts has a run for almost every letter. With a format range of its own
    // the layout resolves each run's format once per layout; an empty format changes nothing.
    if (keep && layout->formats().isEmpty()) layout->setFormats(OwnFormats());
    ++end;
    if (blockBoundingGeometry(block).translated(offset).bottom() >= height) break;
  }
  for (int number = firstKept; number < endKept; ++number) {
    if (number >= first && number < end) continue;
    block = document->findBlockByNumber(number);
    if (!block.isValid()) break;
    QTextLayout* layout = block.layout();
    if (!layout->cacheEnabled()) continue;
    layout->setCacheEnabled(false);
    if (layout->formats() == OwnFormats()) layout->clearFormats();
    // An empty layout drops the glyphs; the block is laid out again where it is next needed.
    layout->beginLayout();
    layout->endLayout();
  }
  firstKept = first;
  endKept = end;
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
