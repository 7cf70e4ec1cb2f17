/*
 * Checks elidedText with the product's bold font at size 16. The result must never be wider than
 * the given width, and must be unchanged when the text fits. Otherwise it must be a prefix of the
 * text followed by one U+2026, with no zero-width joiner left in front of it, including right
 * after a joining Arabic letter.
 */
#include "core/constants/app_theme.h"
#include "shared/widgets/elided_text.h"

#include <QApplication>
#include <QTest>

// Names cut to a width end in one clear ellipsis, also in Arabic.
class TestElidedText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Applies the application theme so that AppTheme::font and its metrics match the product's
    // font rather than a platform default.
    void initTestCase() { AppTheme::apply(*qApp); }

    void cutNamesEndInAnEllipsis_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Arabic name, cut") << "عبد الرحمن حسن عبد الكريم الشامي" << 200 << true;
        QTest::newRow("Arabic name, cut after a joining letter") << "سامر محمد الخطيب" << 90 << true;
        QTest::newRow("Latin name, cut") << "Abdulrahman Hassan Abdulkarim" << 120 << true;
        QTest::newRow("fits: unchanged") << "ليلى علي" << 300 << false;
    }
    void cutNamesEndInAnEllipsis()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, cut);
        const QFontMetrics metrics(AppTheme::font(16, QFont::Bold));
        const QString shown = elidedText(metrics, text, width);
        QVERIFY(metrics.horizontalAdvance(shown) <= width);
        if (!cut) {
            QCOMPARE(shown, text);
            return;
        }
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY2(!shown.contains(QChar(0x200D)), "no joiner before the ellipsis");
        // chopped(1) removes the ellipsis, and what remains must start the original text, so the
        // cut keeps characters in order and adds nothing else.
        QVERIFY(text.startsWith(shown.chopped(1)));
        // At least two characters survive besides the ellipsis, so a cut never collapses to a lone
        // ellipsis.
        QVERIFY(shown.size() > 2);
    }
};

QTEST_MAIN(TestElidedText)
#include "test_elided_text.moc"
