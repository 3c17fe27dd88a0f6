#pragma once

#include <QAccessibleInterface>
#include <QObject>
#include <QString>

namespace quillora::toolkit {

/// Makes the backend's widgets what assistive technology expects of them: the top-level window
/// a frame rather than a filler, and a drop-down list named by its accessible name rather than
/// by its selected entry, with the entry as its value. Installed with QAccessible::installFactory.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object);

}  // namespace quillora::toolkit
