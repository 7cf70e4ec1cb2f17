/*
 * Installs the application-wide digit conversion, then types, pastes, drops and commits
 * Arabic-Indic and Persian digits into line edits. Each edit carries the filter that a Kind stands
 * for, and the test checks that the text comes out in Western digits. The paste cases run through
 * three paths, Ctrl+V, the context menu's Paste entry and a drag-and-drop, using the helpers
 * below. Password fields keep what was typed or pasted.
 */
#include "features/add_student/presentation/widgets/phone_input_filter.h"
#include "shared/formatters/currency_input_formatter.h"
#include "shared/formatters/digits_input_filter.h"
#include "shared/formatters/thousands_separator_input_formatter.h"
#include "shared/formatters/western_digits_input.h"
#include "support/ui_input.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>

// Arabic-Indic and Persian digits typed key by key or pasted into the
// numeric inputs, with the filter each input really has, arrive as Western
// digits.

namespace {

// Each Kind picks what prepare attaches: Plain adds nothing, and Password only switches the echo
// mode.
enum class Kind { Receipt, Currency, Thousands, Phone, Plain, Password };
enum class Paste { Keys, ContextMenu, Drop };

void prepare(QLineEdit& edit, Kind kind)
{
    switch (kind) {
    case Kind::Receipt: // the receipt numbers of the payment sheet and the payment correction
        DigitsInputFilter::install(&edit);
        break;
    case Kind::Currency:
        CurrencyInputFormatter::install(&edit);
        break;
    case Kind::Thousands:
        ThousandsSeparatorInputFormatter::install(&edit);
        break;
    case Kind::Phone:
        PhoneInputFilter::install(&edit);
        break;
    case Kind::Plain:
        break;
    case Kind::Password:
        edit.setEchoMode(QLineEdit::Password);
        break;
    }
}

// The shown context menu's Paste entry, chosen.
void pasteFromContextMenu(QLineEdit& edit)
{
    // This event makes QLineEdit open its standard menu as the active popup, at a point inside the
    // field.
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(4, 4), edit.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&edit, &open);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    // The guard closes the menu on every way out of this function, including an early return from
    // a failed QVERIFY.
    const auto close = qScopeGuard([menu] { menu->close(); });
    QAction* paste = nullptr;
    for (QAction* action : menu->actions()) {
        // A menu entry may carry a shortcut after a tab, so only the part before the tab is
        // compared with the translated Paste label.
        if (action->text().section(u'\t', 0, 0) == QLineEdit::tr("&Paste"))
            paste = action;
    }
    QVERIFY(paste);
    paste->trigger();
}

// `text` dragged from another program over the field and dropped at its
// start: the drag enters first (which makes the field the drop's target).
void dropText(QLineEdit& edit, const QString& text)
{
    QMimeData data;
    data.setText(text);
    // The drag enters first; the field must accept it before it takes the drop.
    QDragEnterEvent enter(QPoint(2, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&edit, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(2, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::CopyAction);
    QApplication::sendEvent(&edit, &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

// Declaring the enums as metatypes lets them serve as data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Paste)

class TestWesternDigitsInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WesternDigitsInput::installApplicationWide();
        // The test expects a second call to add nothing.
        WesternDigitsInput::installApplicationWide(); // a second call adds nothing
    }

    void typedDigits_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("receipt number") << Kind::Receipt << QStringLiteral("٤٥٠١٢") << QStringLiteral("45012");
        // The currency and thousands formatters also group the converted digits, so 250000 is
        // shown as 250,000.
        QTest::newRow("payment amount") << Kind::Currency << QStringLiteral("٢٥٠٠٠٠") << QStringLiteral("250,000");
        QTest::newRow("fee amount") << Kind::Thousands << QStringLiteral("٢٥٠٠٠٠") << QStringLiteral("250,000");
        QTest::newRow("Persian digits") << Kind::Thousands << QStringLiteral("۱۲۳۴") << QStringLiteral("1,234");
        QTest::newRow("phone") << Kind::Phone << QStringLiteral("٠٩٤٤١٢٣٤٥٦") << QStringLiteral("0944123456");
        // In mixed text only the digits change; Arabic letters and Latin letters stay.
        QTest::newRow("search, mixed") << Kind::Plain << QStringLiteral("طالب ٣a۵") << QStringLiteral("طالب 3a5");
        QTest::newRow("password kept as typed") << Kind::Password << QStringLiteral("٤٥") << QStringLiteral("٤٥");
    }
    void typedDigits()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit edit;
        prepare(edit, kind);
        typeText(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    void pastedDigits_data()
    {
        QTest::addColumn<Paste>("path");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        // Every case is repeated for each path, with the path's name as the row prefix: 12 cases
        // per path, 36 rows in all.
        for (const Paste path : {Paste::Keys, Paste::ContextMenu, Paste::Drop}) {
            const char* way = path == Paste::Keys ? "Ctrl+V" : path == Paste::ContextMenu ? "menu" : "drop";
            QTest::addRow("%s: receipt number", way) << path << Kind::Receipt << QStringLiteral("١٠٠٠٥")
                                                     << QStringLiteral("10005");
            QTest::addRow("%s: receipt copied with marks and spaces", way)
                << path << Kind::Receipt << QStringLiteral("\u200F١٠٠٠٥ ") << QStringLiteral("10005");
            QTest::addRow("%s: payment amount", way) << path << Kind::Currency << QStringLiteral("٢٥٠٠٠٠")
                                                     << QStringLiteral("250,000");
            QTest::addRow("%s: fee amount, Persian", way) << path << Kind::Thousands << QStringLiteral("۱۲۳۴")
                                                          << QStringLiteral("1,234");
            QTest::addRow("%s: phone", way) << path << Kind::Phone << QStringLiteral("٠٩٤٤١٢٣٤٥٦")
                                            << QStringLiteral("0944123456");
            // A number written with its country prefix is read, not cut.
            QTest::addRow("%s: phone with +963", way) << path << Kind::Phone << QStringLiteral("+٩٦٣ ٩٤٤ ١٢٣ ٤٥٦")
                                                      << QStringLiteral("0944123456");
            QTest::addRow("%s: phone, Western, 00963", way) << path << Kind::Phone
                                                            << QStringLiteral("00963 944-123-456")
                                                            << QStringLiteral("0944123456");
            // One digit too many makes the whole paste fail, so the field stays empty.
            QTest::addRow("%s: phone too long, refused", way) << path << Kind::Phone
                                                              << QStringLiteral("+963 944 123 4567") << QString();
            QTest::addRow("%s: days, no filter", way) << path << Kind::Plain << QStringLiteral("٩٠")
                                                      << QStringLiteral("90");
            QTest::addRow("%s: search, mixed", way) << path << Kind::Plain << QStringLiteral("طالب ٣a۵")
                                                    << QStringLiteral("طالب 3a5");
            QTest::addRow("%s: Western text as it is", way) << path << Kind::Plain << QStringLiteral("Ali 12")
                                                            << QStringLiteral("Ali 12");
            QTest::addRow("%s: password kept as pasted", way) << path << Kind::Password << QStringLiteral("٤٥")
                                                              << QStringLiteral("٤٥");
        }
    }
    void pastedDigits()
    {
        QFETCH(Paste, path);
        QFETCH(Kind, kind);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QLineEdit edit;
        prepare(edit, kind);
        edit.show();
        // Waiting until the window is exposed gives the context menu and the drop a visible field
        // to work on.
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // Every path takes its text from the clipboard except the drop, which carries its own MIME
        // data with the same text.
        QApplication::clipboard()->setText(pasted);
        if (path == Paste::Keys)
            QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        else if (path == Paste::ContextMenu)
            pasteFromContextMenu(edit);
        else
            dropText(edit, pasted);
        QCOMPARE(edit.text(), shown);
    }

    // A paste replaces the selected text, as the field's own paste does.
    void pasteReplacesTheSelection()
    {
        QLineEdit edit(QStringLiteral("طالب ١"));
        // The selection starts at position 5 and is one character long, so it covers the digit
        // after the word and the space; the paste replaces it with 23.
        edit.setSelection(5, 1);
        QApplication::clipboard()->setText(QStringLiteral("٢٣"));
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("طالب 23"));
    }

    // An input method's committed text is converted the same way.
    void inputMethodCommit()
    {
        QLineEdit edit;
        prepare(edit, Kind::Receipt);
        // A commit string is what an input method delivers when it finishes composing; it has to
        // go through the same conversion as typed keys.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("١٢٣"));
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(edit.text(), QStringLiteral("123"));
    }
};

QTEST_MAIN(TestWesternDigitsInput)
#include "test_western_digits_input.moc"
