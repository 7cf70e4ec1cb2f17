#include "core/constants/app_theme.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/widgets/payment_bottom_sheet.h"
#include "features/installments/presentation/widgets/receipt_dialog.h"
#include "shared/widgets/options_sheet.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

// The overlays over the main window (the payment sheet and the receipt) on
// the offscreen platform: Tab and Shift+Tab keep the keyboard focus inside
// the open overlay, and closing it gives the focus back to the page. The
// list of choices (as the receipt's share choices) behaves the same.

namespace {

class NoPayments : public InstallmentsRepository {
public:
    QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter, int, QString) override
    {
        co_return InstallmentsData{};
    }
    QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) override
    {
        co_return RecordedPayment{request.item};
    }
};

Installment account()
{
    return Installment{QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("سارة أحمد"),
                       QStringLiteral("الصف الثالث"), PaymentStatus::Partial, QStringLiteral("مسدد جزئي"), 900000};
}

enum class Overlay { PaymentSheet, Receipt, Options };

// A page with its own controls, focus on its search field, under the overlay.
struct Fixture {
    QWidget window;
    QLineEdit* search = nullptr;
    QPushButton* pay = nullptr;
    QPointer<HostOverlay> overlay;

    explicit Fixture(Overlay kind)
    {
        auto* layout = new QVBoxLayout(&window);
        search = new QLineEdit(&window);
        pay = new QPushButton(QStringLiteral("تسديد"), &window);
        layout->addWidget(search);
        layout->addWidget(pay);
        layout->addWidget(new QLineEdit(&window));
        window.resize(800, 900);
        window.show();
        search->setFocus();
        if (kind == Overlay::PaymentSheet) {
            overlay = PaymentBottomSheet::open(&window, account(), std::make_shared<NoPayments>(), nullptr, {});
        } else if (kind == Overlay::Options) {
            auto* sheet = new OptionsSheet(QStringLiteral("خيارات المشاركة الذكية"), &window);
            sheet->addEntry(AppIcon::Chat, Qt::darkGreen, QStringLiteral("الأب"));
            sheet->addEntry(AppIcon::Chat, Qt::darkGreen, QStringLiteral("الأم"));
            sheet->addSeparator();
            sheet->addEntry(AppIcon::Share, Qt::blue, QStringLiteral("مشاركة عامة"));
            overlay = sheet;
        } else {
            overlay = ReceiptDialog::open(&window, PaymentReceiptInfo{account(), QStringLiteral("250,000"),
                                                                      QStringLiteral("45012"), {}, {}});
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
};

} // namespace

Q_DECLARE_METATYPE(Overlay)

class TestOverlayFocus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void focusStaysInsideAndComesBack_data()
    {
        QTest::addColumn<Overlay>("kind");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<int>("controls"); // the overlay's controls Tab visits
        // The sheet: ×, the receipt number, the amount and the confirm button.
        QTest::newRow("payment sheet, Tab") << Overlay::PaymentSheet << Qt::Key_Tab << 4;
        QTest::newRow("payment sheet, Shift+Tab") << Overlay::PaymentSheet << Qt::Key_Backtab << 4;
        // The receipt: close, share and print.
        QTest::newRow("receipt, Tab") << Overlay::Receipt << Qt::Key_Tab << 3;
        QTest::newRow("receipt, Shift+Tab") << Overlay::Receipt << Qt::Key_Backtab << 3;
        // A list of choices: its three entries (the separator takes none).
        QTest::newRow("options, Tab") << Overlay::Options << Qt::Key_Tab << 3;
        QTest::newRow("options, Shift+Tab") << Overlay::Options << Qt::Key_Backtab << 3;
    }
    void focusStaysInsideAndComesBack()
    {
        QFETCH(Overlay, kind);
        QFETCH(Qt::Key, key);
        QFETCH(int, controls);
        Fixture f(kind);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(f.overlay);
        QSet<QWidget*> visited;
        for (int press = 0; press < 3 * controls; ++press) {
            QWidget* focused = f.window.focusWidget();
            QVERIFY(focused);
            QTest::keyClick(focused, key);
            focused = f.window.focusWidget();
            QVERIFY2(focused && f.overlay->isAncestorOf(focused),
                     qPrintable(QStringLiteral("press %1 left the overlay for %2")
                                    .arg(press)
                                    .arg(focused ? QString::fromLatin1(focused->metaObject()->className())
                                                 : QStringLiteral("nothing"))));
            visited.insert(focused);
        }
        QCOMPARE(visited.size(), controls);

        QTest::keyClick(f.window.focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!f.overlay);
        QCOMPARE(f.window.focusWidget(), f.search);
        QVERIFY(f.search->hasFocus());
    }

    // A page control that went away meanwhile gets nothing; the window keeps
    // a focus outside the closed overlay.
    void closingWithoutTheOldFocusWidget()
    {
        Fixture f(Overlay::PaymentSheet);
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        delete f.search;
        f.search = nullptr;
        QTest::keyClick(f.window.focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!f.overlay);
        QWidget* focused = f.window.focusWidget();
        QVERIFY(!focused || focused->isVisible());
    }
};

QTEST_MAIN(TestOverlayFocus)
#include "test_overlay_focus.moc"
