// Renders the main layout (with its placeholder pages) and a gallery of the
// shared controls at several window widths to PNG files, for looking at
// what the offscreen tests cannot judge: right to left, shaped Arabic,
// nothing clipped, Western digits.
//
//   QT_QPA_PLATFORM=offscreen vestra_render_shots [/tmp/shots]
#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/routes/navigator.h"
#include "features/main/presentation/pages/main_layout.h"
#include "screens.h"
#include "features/main/presentation/widgets/placeholder_page.h"
#include "shared/formatters/currency_input_formatter.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"
#include "shared/widgets/amount_display.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/nav_item.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void settle(int ms = 450)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QWidget* gallery()
{
    auto* page = new QWidget();
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(14);

    auto* search = new AppSearchBar([](const QString&) {});
    auto* chips = new AppFilterChips({QStringLiteral("الكل"), QStringLiteral("روضة"), QStringLiteral("ابتدائي"),
                                      QStringLiteral("إعدادي"), QStringLiteral("ثانوي"), QStringLiteral("متأخرون")},
                                     QStringLiteral("ابتدائي"), {});
    auto* header = new AppHeader(QStringLiteral("الطلاب"), new AppHeaderButton(AppIcon::Back, {}),
                                 new AppHeaderButton(AppIcon::Add, {}), {search});
    layout->addWidget(header);
    layout->addWidget(new AppHeader(QStringLiteral("كشف حساب الطالب محمد أحمد عبد الرحمن الخطيب للعام الدراسي"),
                                    new AppHeaderButton(AppIcon::Back, {}), nullptr, {}, AppColors::secondary));

    auto* body = new QVBoxLayout();
    body->setContentsMargins(24, 0, 24, 0);
    body->setSpacing(14);
    auto* amounts = new QHBoxLayout();
    for (double amount : {0.0, 1500.0, -2500.0, 1250000.0})
        amounts->addWidget(new AmountDisplay(amount, 18));
    amounts->addStretch(1);
    body->addLayout(amounts);

    auto* currency = new QLabel(QStringLiteral("المبلغ الإجمالي: ") + NumberFormats::withCurrency(1250000));
    body->addWidget(currency);
    body->addWidget(chips);

    auto* eye = new QAction(AppIcons::icon(AppIcon::Visibility, QColor(0x9A, 0x60, 0x60)), QString());
    auto* password = new CustomTextField(QStringLiteral("كلمة المرور"), QStringLiteral("أدخل كلمة المرور"), true,
                                         [](const QString&) { return std::optional<QString>(QStringLiteral("الرجاء إدخال كلمة المرور")); },
                                         eye);
    password->validate();
    auto* user = new CustomTextField(QStringLiteral("اسم المستخدم"), QStringLiteral("أدخل اسم المستخدم"));
    user->setText(QStringLiteral("admin"));
    body->addWidget(user);
    body->addWidget(password);

    auto* money = new QHBoxLayout();
    auto* thousands = new QLineEdit();
    ThousandsSeparatorInputFormatter::install(thousands);
    thousands->insert(QStringLiteral("1234567"));
    auto* arabic = new QLineEdit();
    CurrencyInputFormatter::install(arabic);
    arabic->insert(QStringLiteral("٩٨٧٦٥"));
    money->addWidget(thousands);
    money->addWidget(arabic);
    body->addLayout(money);

    auto* buttons = new QHBoxLayout();
    buttons->addWidget(new CustomButton(QStringLiteral("تسجيل الدخول"), {}));
    buttons->addWidget(new CustomButton(QStringLiteral("تسجيل الدخول"), {}, true));
    body->addLayout(buttons);
    body->addStretch(1);
    layout->addLayout(body, 1);
    return page;
}

void save(QWidget* window, const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    window->grab().save(path);
    qInfo("%s", qPrintable(path));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AppTheme::apply(app);
    app.setLayoutDirection(Qt::RightToLeft);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/shots");
    QDir().mkpath(folder);

    for (int width : {400, 800, 1100, 1280, 1400}) {
        const int height = width < 600 ? 844 : 800;
        {
            Navigator window;
            window.resize(width, height);
            // Placeholder tabs: the real screens need the registry and a server
            // (the end-to-end test renders those).
            MainTabPages pages = defaultMainTabPages();
            pages.tabs[0] = [] { return new PlaceholderPage(QStringLiteral("الرئيسية")); };
            pages.tabs[1] = [] { return new PlaceholderPage(QStringLiteral("الطلاب")); };
            pages.tabs[2] = [] { return new PlaceholderPage(QStringLiteral("الأقساط")); };
            pages.tabs[3] = [] { return new PlaceholderPage(QStringLiteral("الإحصاء")); };
            auto* layout = new MainLayout(pages);
            window.setRoot(layout);
            window.show();
            (width >= 1024 ? layout->sidebar()->tabItem(1) : layout->bottomNav()->tabItem(1))->click();
            settle(50);
            save(&window, folder, QStringLiteral("main_%1").arg(width));
            showAppNotification(layout, QStringLiteral("تم تسجيل الدفعة بنجاح، رقم الإيصال 1024"),
                                AppNotificationType::success);
            settle();
            save(&window, folder, QStringLiteral("main_%1_notification").arg(width));
            layout->sidebar()->settingsItem()->click();
            settle(50);
            save(&window, folder, QStringLiteral("settings_%1").arg(width));
        }
        {
            QWidget window;
            window.resize(width, 900);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(gallery());
            window.show();
            settle(50);
            showAppNotification(&window, QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة"),
                                AppNotificationType::error);
            settle();
            save(&window, folder, QStringLiteral("controls_%1").arg(width));
        }
    }
    return 0;
}
