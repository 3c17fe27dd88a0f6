#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

#include "ui/eventloop.h"
#include "ui/startup.h"
#include "ui/toolkit/qt/testing/testhooks.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::uitesting {

// Unit for unit: QString::fromUtf16 would drop a leading U+FEFF.
inline QString Q(std::u16string_view text) {
  return QStringView(text.data(), static_cast<qsizetype>(text.size())).toString();
}

inline std::u16string U(const QString& text) { return text.toStdU16String(); }

/// A template file: FF FE, then each line in UTF-16 little-endian ended by CR LF.
inline QByteArray TemplateBytes(const QList<QString>& lines) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const QString& line : lines) {
    const QString ended = line + QStringLiteral("\r\n");
    for (const QChar unit : ended) {
      bytes.append(static_cast<char>(unit.unicode() & 0xFF));
      bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
  }
  return bytes;
}

/// A fresh temporary working directory for one case, with `template.txt` holding `bytes`
/// when given; the previous working directory comes back at the end.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::optional<QByteArray>& templateBytes = std::nullopt)
      : previous(QDir::currentPath()) {
    if (templateBytes) {
      QFile file(folder.filePath(QStringLiteral("template.txt")));
      ok = file.open(QIODevice::WriteOnly) && file.write(*templateBytes) == templateBytes->size();
    }
    ok = ok && folder.isValid() && QDir::setCurrent(folder.path());
  }
  ~WorkingFolder() { QDir::setCurrent(previous); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

  bool ok = true;

 private:
  QTemporaryDir folder;
  QString previous;
};

/// Hands every event already raised to the loop's handling, as RunEventLoop would, without
/// waiting for new ones. False when the loop would have ended.
inline bool HandleRaisedEvents() {
  while (toolkit::testing::PendingEvents() > 0) {
    if (!ui::HandleEvent(toolkit::WaitForEvent())) return false;
  }
  return true;
}

/// Start-up as the program runs it, with Escape followed through the key events tests send.
inline bool StartProgram() {
  if (!ui::StartUp()) return false;
  toolkit::testing::TrackEscapeKeyEvents();
  return true;
}

inline QWidget* Widget(toolkit::Control number) { return toolkit::testing::NativeControl(number); }

inline QPlainTextEdit* Field(toolkit::Control number) {
  return qobject_cast<QPlainTextEdit*>(Widget(number));
}

/// Counts the changes of what `field` shows from now on, the user's and the program's alike:
/// a write of the program that changes the text is one change.
class ChangeCount {
 public:
  explicit ChangeCount(QPlainTextEdit* field)
      : connection(QObject::connect(field->document(), &QTextDocument::contentsChange,
                                    [this] { ++count; })) {}
  ~ChangeCount() { QObject::disconnect(connection); }
  ChangeCount(const ChangeCount&) = delete;
  ChangeCount& operator=(const ChangeCount&) = delete;

  int Count() const { return count; }

 private:
  int count = 0;
  QMetaObject::Connection connection;
};

/// Text typed in one go, as an input method hands it over; a text that begins with a lone
/// surrogate half is not printable and types nothing.
inline void Type(QWidget* field, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
  QApplication::sendEvent(field, &press);
  QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
  QApplication::sendEvent(field, &release);
}

}  // namespace quillora::uitesting

Q_DECLARE_METATYPE(quillora::toolkit::Control)
