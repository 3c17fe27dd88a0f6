#include "ui/toolkit/qt/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

#include "ui/toolkit/qt/toplevelwindow.h"

namespace quillora::toolkit {
namespace {

// Qt's own list interface on Linux names a list by its selected entry, for screen readers that
// take the label from a neighbouring widget; this program has no labels, only names.
class DropDownListAccessible : public QAccessibleWidget {
 public:
  explicit DropDownListAccessible(QComboBox* list)
      : QAccessibleWidget(list, QAccessible::ComboBox) {
    // Marks the signal as one through which the list controls other objects, so accessibility
    // relations can be derived from its connections.
    addControllingSignal(QStringLiteral("currentIndexChanged(int)"));
  }

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Entry();
    if (kind == QAccessible::Name && List()->accessibleName().isEmpty()) return Entry();
    return QAccessibleWidget::text(kind);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.expandable = true;
    state.expanded = List()->view()->isVisible();
    return state;
  }

  // The popup's view is the single child; childCount, child and indexOfChild must agree on its
  // index 0.
  int childCount() const override { return 1; }

  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == List()->view() ? 0 : -1;
  }

  QAccessibleInterface* childAt(int, int) const override { return nullptr; }

  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

  void doAction(const QString& action) override {
    // Both actions open the popup, and other action names are ignored.
    if (action == showMenuAction() || action == pressAction()) List()->showPopup();
  }

 private:
  QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
  // A long entry's spoken text is a prefix of its own, made when it is asked for.
  QString Entry() const { return List()->currentData(Qt::AccessibleTextRole).toString(); }
};

}  // namespace

QAccessibleInterface* AccessibleFor(const QString&, QObject* object) {
  if (auto* window = qobject_cast<TopLevelWindow*>(object)) {
    return new QAccessibleWidget(window, QAccessible::Window);
  }
  auto* list = qobject_cast<QComboBox*>(object);
  // The window test keeps this interface away from combo boxes outside a TopLevelWindow.
  if (list != nullptr && !list->isEditable() && qobject_cast<TopLevelWindow*>(list->window())) {
    return new DropDownListAccessible(list);
  }
  return nullptr;
}

}  // namespace quillora::toolkit
