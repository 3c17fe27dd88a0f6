#include <QFontDatabase>
#include <QGlyphRun>
#include <QTest>
#include <QTextLayout>

#include "alphabets/builtinalphabets.h"
#include "tests/ui/uitesting.h"

using quillora::uitesting::Q;

// Every unit of the built-in alphabets must draw as a real glyph in the controls' font, with
// the font database's fallbacks, not as an empty box.
class GlyphsTest : public QObject {
  Q_OBJECT

 private slots:
  void everyUnitHasAGlyph_data() {
    QTest::addColumn<QString>("alphabet");
    for (std::size_t i = 0; i < quillora::BuiltInAlphabets.size(); ++i) {
      QTest::addRow("entry %zu", i) << Q(quillora::BuiltInAlphabets[i]);
    }
  }

  void everyUnitHasAGlyph() {
    QFETCH(QString, alphabet);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QStringList missing;
    for (const QChar unit : alphabet) {
      QTextLayout layout(QString(unit), font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      const QList<QGlyphRun> runs = layout.glyphRuns();
      bool drawn = !runs.isEmpty();
      for (const QGlyphRun& run : runs) {
        // Glyph 0 is the font's "missing" box.
        drawn = drawn && !run.glyphIndexes().isEmpty() && !run.glyphIndexes().contains(0u);
      }
      if (!drawn) missing << QStringLiteral("U+%1").arg(unit.unicode(), 4, 16, QChar(u'0'));
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no glyph for ") + missing.join(u' ')));
  }
};

QTEST_MAIN(GlyphsTest)
#include "glyphs_test.moc"
