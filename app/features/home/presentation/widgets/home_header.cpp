/*
 * Draws the dashboard's header band and switches its content among four pages of one stacked
 * widget: nothing, a spinner, an error message, and the loaded greeting with three count boxes.
 * The show methods fill the relevant labels first and then call _show, which picks the page, sizes
 * the stack to it and hides the whole header in Empty mode. applyWindowClass sets the paddings,
 * title font and settings-button size for a width, and records whether that width is a desktop
 * one; both it and _show use this to hide the settings button. Clicks on that button go to the
 * callback given at construction.
 */
#include "features/home/presentation/widgets/home_header.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/utils/responsive.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/band_shape.h"
#include "shared/widgets/circular_progress_indicator.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {

constexpr int bandRadius = 28;

// Builds a white text style at the given alpha, so whiteAt(0.8) gives rgba(255, 255, 255, 0.8).
// The background is transparent so the band painted behind shows through.
QString whiteAt(double opacity)
{
    return QStringLiteral("color: rgba(255, 255, 255, %1); background: transparent;").arg(opacity);
}

} // namespace

HomeHeader::HomeHeader(std::function<void()> onSettings, QWidget* parent)
    : QWidget(parent), m_onSettings(std::move(onSettings))
{
    setObjectName(QStringLiteral("homeHeader"));

    m_empty = new QWidget;
    m_loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->setContentsMargins(0, 24, 0, 24);
    loadingLayout->addWidget(new CircularProgressIndicator(AppColors::onPrimary, 36), 0, Qt::AlignCenter);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("homeError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setFont(AppTheme::font(15, QFont::DemiBold));
    m_error->setStyleSheet(whiteAt(1) + QStringLiteral("padding: 24px 8px;"));
    // Built before the stack so that m_title and m_settings exist when applyWindowClass below
    // touches them.
    m_loaded = _buildLoaded();

    m_stack = new QStackedWidget;
    for (QWidget* page : {m_empty, m_loading, static_cast<QWidget*>(m_error), m_loaded})
        m_stack->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_stack);
    // Must run after the layout is set, since it changes layout()'s margins; it gives the header
    // its sizes before any real width is passed in.
    applyWindowClass(Responsive::desktopMinWidth);
    _show(Mode::Empty);
}

QWidget* HomeHeader::_buildLoaded()
{
    auto* greeting = new QLabel(QStringLiteral("مرحبا بك"));
    greeting->setFont(AppTheme::font(14));
    greeting->setStyleSheet(whiteAt(0.8));
    m_title = new QLabel(QStringLiteral("إدارة المدرسة"));
    m_title->setStyleSheet(whiteAt(1));

    m_settings = new QPushButton;
    m_settings->setObjectName(QStringLiteral("homeSettingsButton"));
    m_settings->setToolTip(QStringLiteral("الإعدادات"));
    m_settings->setAccessibleName(QStringLiteral("الإعدادات"));
    m_settings->setCursor(Qt::PointingHandCursor);
    m_settings->setIcon(AppIcons::icon(AppIcon::Settings, AppColors::darkBrown));
    // The empty callback is checked so a header built without one ignores clicks, instead of
    // calling an empty std::function, which throws.
    connect(m_settings, &QPushButton::clicked, this, [this] {
        if (m_onSettings)
            m_onSettings();
    });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(greeting);
    texts->addWidget(m_title);
    auto* firstRow = new QHBoxLayout;
    firstRow->addLayout(texts, 1);
    firstRow->addWidget(m_settings, 0, Qt::AlignVCenter);

    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(10);
    boxes->addWidget(_countBox(QStringLiteral("إجمالي الطلاب"), &m_total), 1);
    boxes->addWidget(_countBox(QStringLiteral("سدّدوا بالكامل"), &m_paid), 1);
    boxes->addWidget(_countBox(QStringLiteral("لم يكملوا السداد"), &m_unpaid), 1);

    auto* loaded = new QWidget;
    auto* column = new QVBoxLayout(loaded);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addLayout(firstRow);
    column->addLayout(boxes);
    return loaded;
}

// Returns the box and writes its number label through number, so the caller keeps that label for
// showStats; the number reads 0 until stats arrive.
QWidget* HomeHeader::_countBox(const QString& label, QLabel** number)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("homeCountBox"));
    box->setStyleSheet(
        QStringLiteral("#homeCountBox { background: rgba(255, 255, 255, 0.18); border-radius: 14px; }"));
    *number = new QLabel(QStringLiteral("0"));
    (*number)->setAlignment(Qt::AlignCenter);
    (*number)->setFont(AppTheme::font(20, QFont::Bold));
    (*number)->setStyleSheet(whiteAt(1));
    auto* caption = new QLabel(label);
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    caption->setFont(AppTheme::font(12));
    caption->setStyleSheet(whiteAt(0.75));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(6, 10, 6, 10);
    column->setSpacing(2);
    column->addWidget(*number);
    column->addWidget(caption);
    return box;
}

void HomeHeader::showEmpty()
{
    _show(Mode::Empty);
}

void HomeHeader::showLoading()
{
    _show(Mode::Loading);
}

void HomeHeader::showError(const QString& message)
{
    // The text is set before switching, so the page is sized with the message already in it.
    m_error->setText(message);
    _show(Mode::Error);
}

void HomeHeader::showStats(const HomeStats& stats)
{
    m_total->setText(QString::number(stats.totalStudents));
    m_paid->setText(QString::number(stats.paidStudents));
    m_unpaid->setText(QString::number(stats.unpaidStudents));
    _show(Mode::Loaded);
}

void HomeHeader::_show(Mode mode)
{
    m_mode = mode;
    switch (mode) {
    case Mode::Empty:
        m_stack->setCurrentWidget(m_empty);
        break;
    case Mode::Loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case Mode::Error:
        m_stack->setCurrentWidget(m_error);
        break;
    case Mode::Loaded:
        m_stack->setCurrentWidget(m_loaded);
        break;
    }
    // A stacked widget is as tall as its tallest page: size it to the shown one.
    for (int i = 0; i < m_stack->count(); ++i) {
        QWidget* page = m_stack->widget(i);
        page->setSizePolicy(QSizePolicy::Preferred, page == m_stack->currentWidget() ? QSizePolicy::Preferred
                                                                                     : QSizePolicy::Ignored);
    }
    // adjustSize applies the new policies at once, so the header grows or shrinks with the shown
    // page instead of keeping the last page's height.
    m_stack->adjustSize();
    // The button lives inside the loaded page, so it is seen only in Loaded mode, and then only at
    // phone and tablet widths.
    m_settings->setVisible(!m_desktop);
    // Empty hides the whole header, band included, so no empty coloured strip is left on the page.
    setVisible(mode != Mode::Empty);
}

void HomeHeader::applyWindowClass(int width)
{
    const Responsive::WindowClass windowClass = Responsive::windowClass(width);
    m_desktop = windowClass == Responsive::WindowClass::Desktop;
    const int padding = Responsive::horizontalPadding(width);
    // The bottom padding is fixed at 24; the sides and top follow the width.
    layout()->setContentsMargins(padding, Responsive::headerTopPadding(width), padding, 24);
    m_title->setFont(AppTheme::font(windowClass == Responsive::WindowClass::Tablet ? 22 : 18, QFont::Bold));
    // Tablet widths get a 50-pixel button and all others 42. The icon and the corner radius are
    // both half of that, so a tablet gets a circle with a 25 by 25 icon.
    const int button = windowClass == Responsive::WindowClass::Tablet ? 50 : 42;
    m_settings->setFixedSize(button, button);
    m_settings->setIconSize(QSize(button / 2, button / 2));
    m_settings->setStyleSheet(QStringLiteral("#homeSettingsButton { background: %1; border: none; border-radius: %2px; }")
                                  .arg(AppColors::secondary.name())
                                  .arg(button / 2));
    m_settings->setVisible(!m_desktop);
}

QString HomeHeader::errorText() const
{
    return m_error->text();
}

QStringList HomeHeader::countTexts() const
{
    return {m_total->text(), m_paid->text(), m_unpaid->text()};
}

void HomeHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::primary);
    // The band is painted under every page, so the spinner and the error text also sit on the
    // primary colour.
    painter.drawPath(bandShape(QRectF(rect()), bandRadius));
}
