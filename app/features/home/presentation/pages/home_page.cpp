/*
 * Builds the dashboard screen: a header with the figures, a grid of five quick-link cards and a
 * financial card, inside a scroll area with pull-to-refresh. It owns a HomeBloc and redraws from
 * its state on each stateChanged. Fetches come from construction, returning to the foreground,
 * pulling and F5. Width changes reapply padding and bar height, and switch the quick links between
 * a single desktop row and a two-column grid. Quick links open pages built by HomeDestinations
 * factories on the nearest Navigator.
 */
#include "features/home/presentation/pages/home_page.h"

#include "core/utils/data_changes.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/logging.h"
#include "core/utils/responsive.h"
#include "features/home/domain/repositories/home_repository.h"
#include "features/home/presentation/bloc/home_bloc.h"
#include "features/home/presentation/widgets/financial_card.h"
#include "features/home/presentation/widgets/home_header.h"
#include "features/home/presentation/widgets/quick_link_card.h"
#include "shared/lifecycle/resume_observer.h"
#include "shared/widgets/pull_to_refresh.h"

#include <QCoroTimer>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

const QString studentsSuffix = QStringLiteral(" طالب");

} // namespace

HomePage::HomePage(HomeDestinations destinations, QWidget* parent)
    : QWidget(parent), m_destinations(std::move(destinations)), m_bloc(HomeBloc::create(sl<HomeRepository>(), slIfRegistered<DataChanges>().get()))
{
    setObjectName(QStringLiteral("homePage"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, AppColors::background);
    setPalette(shade);

    // Back in the foreground with nothing covering the layout: the figures
    // may have changed meanwhile.
    new ResumeObserver(this, [this] { _fetch(); });

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("homeContent"));
    content->setAutoFillBackground(false);
    m_header = new HomeHeader([this] { _open(m_destinations.settings); });
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    // _buildBody must run here: it creates m_body, m_financial and the cards that
    // _applyWindowClass and _onStateChanged use below.
    column->addWidget(_buildBody());
    column->addStretch(1);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("homeScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the scroll area and the widget inside its viewport get the page background, so no
    // default colour shows behind the content.
    m_scroll->setStyleSheet(QStringLiteral("#homeScroll, #homeScroll > QWidget > QWidget { background: %1; }")
                                .arg(AppColors::background.name()));
    m_scroll->setWidget(content);

    // Pulling works whether or not the content is taller than the page.
    m_pull = new PullToRefresh(m_scroll);
    m_pull->setIndicatorTime(refreshIndicatorTime);
    connect(m_pull, &PullToRefresh::refreshRequested, this, &HomePage::_fetch);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
    // Called after m_pull is created, since F5 is connected to it.
    _bindShortcuts();

    // Connected before the first render and fetch, so the loading state they cause is drawn.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &HomePage::_onStateChanged);
    _applyWindowClass();
    // Draws the initial state: an empty header and a hidden body.
    _onStateChanged();
    _fetch();
}

HomePage::~HomePage()
{
    // The figures live exactly as long as the page.
    m_bloc->close();
}

QWidget* HomePage::_buildBody()
{
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("homeBody"));
    m_linksTitle = new QLabel(QStringLiteral("الوصول السريع"));
    m_linksTitle->setFont(AppTheme::font(17, QFont::Bold));
    m_linksTitle->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    m_linksGrid = new QGridLayout;
    m_linksGrid->setSpacing(12);
    // The cards are only created here; they enter the grid in _arrangeQuickLinks, which
    // _applyWindowClass calls.
    _buildQuickLinks();
    m_financial = new FinancialCard;

    auto* column = new QVBoxLayout(m_body);
    column->setSpacing(14);
    column->addWidget(m_linksTitle);
    column->addLayout(m_linksGrid);
    column->addSpacing(6);
    column->addWidget(m_financial);
    return m_body;
}

void HomePage::_buildQuickLinks()
{
    // An entry's position in looks and targets is its index in m_links, the same index the Link
    // values give.
    const std::array<QuickLinkCard::Look, 5> looks{{
        {QStringLiteral("إدارة الأقساط"), AppIcon::CreditCard, AppColors::secondary, AppColors::darkBrown},
        {QStringLiteral("الطلاب"), AppIcon::People, QColor(0xFF, 0xF2, 0xEE), AppColors::primary},
        {QStringLiteral("متأخرو الدفع"), AppIcon::Warning, QColor(0xFF, 0xEB, 0xEE), AppColors::error},
        {QStringLiteral("قوائم النظام"), AppIcon::Filter, QColor(0xE8, 0xF5, 0xE9), AppColors::success},
        {QStringLiteral("تسجيل طالب"), AppIcon::Add, QColor(0xE3, 0xF2, 0xFD), QColor(0x15, 0x65, 0xC0)},
    }};
    // Pointers to members, so each click reads the current factory from m_destinations.
    const std::array<HomeDestinations::Factory HomeDestinations::*, 5> targets{
        &HomeDestinations::installments, &HomeDestinations::students, &HomeDestinations::latePayers,
        &HomeDestinations::systemLists, &HomeDestinations::studentForm};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        m_links[i] = new QuickLinkCard(looks[i], /*wide=*/i == 0);
        const auto target = targets[i];
        connect(m_links[i], &QAbstractButton::clicked, this, [this, target] { _open(m_destinations.*target); });
    }
    // Fixed subtitles; the Students and LatePayers subtitles are counts set in _onStateChanged.
    m_links[0]->setSubtitle(QStringLiteral("تسديد ومتابعة الدفعات المالية"));
    m_links[std::size_t(Link::SystemLists)]->setSubtitle(QStringLiteral("المراحل والشعب"));
    m_links[std::size_t(Link::StudentForm)]->setSubtitle(QStringLiteral("إضافة جديد"));
}

void HomePage::_arrangeQuickLinks(bool desktop)
{
    // Each card is taken out first, so none is placed twice.
    for (QuickLinkCard* card : m_links)
        m_linksGrid->removeWidget(card);
    // Right to left: column 0 is the right-hand one.
    if (desktop) {
        // On desktop, the first card spans row 0 over four columns and cards 1 to 4 fill row 1,
        // columns 0 to 3.
        m_linksGrid->addWidget(m_links[0], 0, 0, 1, 4);
        for (int i = 1; i < 5; ++i)
            m_linksGrid->addWidget(m_links[std::size_t(i)], 1, i - 1);
    } else {
        // Otherwise the first card spans two columns and the rest form a 2×2 grid: card 1 at
        // (1,0), 2 at (1,1), 3 at (2,0), 4 at (2,1).
        m_linksGrid->addWidget(m_links[0], 0, 0, 1, 2);
        for (int i = 1; i < 5; ++i)
            m_linksGrid->addWidget(m_links[std::size_t(i)], 1 + (i - 1) / 2, (i - 1) % 2);
    }
    // Off desktop, columns 2 and 3 get no stretch, so the two columns in use share the width.
    for (int column = 0; column < 4; ++column)
        m_linksGrid->setColumnStretch(column, desktop || column < 2 ? 1 : 0);
}

void HomePage::_bindShortcuts()
{
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 goes through the pull control rather than calling _fetch directly.
    connect(refresh, &QShortcut::activated, m_pull, &PullToRefresh::trigger);
}

void HomePage::_fetch()
{
    // The bloc drops this while the first figures load, and turns it into a refresh once figures
    // are shown.
    m_bloc->add(FetchHomeStats{});
}

void HomePage::_onStateChanged()
{
    const HomeState& state = m_bloc->state();
    const auto* loaded = std::get_if<HomeLoaded>(&state);
    if (loaded) {
        const HomeStats& stats = loaded->stats;
        m_header->showStats(stats);
        // For example, totalStudents 120 shows as "120" followed by the students suffix.
        m_links[std::size_t(Link::Students)]->setSubtitle(QString::number(stats.totalStudents) + studentsSuffix);
        m_links[std::size_t(Link::LatePayers)]->setSubtitle(QString::number(stats.lateStudents) + studentsSuffix);
        m_financial->setStats(stats);
    } else if (const auto* error = std::get_if<HomeError>(&state)) {
        m_header->showError(error->message);
    } else if (std::holds_alternative<HomeLoading>(state)) {
        m_header->showLoading();
    } else {
        m_header->showEmpty();
    }
    // The body stays visible during a refresh, since the state stays HomeLoaded; an error or a
    // first load hides it.
    m_body->setVisible(loaded != nullptr);
}

void HomePage::_open(const HomeDestinations::Factory& factory)
{
    if (!factory) {
        qCInfo(lcUi).noquote() << "ℹ️ [Home] this quick link has no screen yet";
        return;
    }
    Navigator* navigator = nullptr;
    // Walks up the parent chain to the nearest Navigator, falling back to the router's navigator.
    for (QWidget* w = parentWidget(); w && !navigator; w = w->parentWidget())
        navigator = qobject_cast<Navigator*>(w);
    if (!navigator)
        navigator = AppRouter::navigatorKey();
    if (!navigator) {
        qCWarning(lcUi).noquote() << "⚠️ [Home] no navigator to open a page";
        return;
    }
    // The factory is called only once a navigator has been found.
    navigator->push(factory());
}

void HomePage::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const Responsive::WindowClass windowClass = Responsive::windowClass(width);
    const int padding = Responsive::horizontalPadding(width);
    m_header->applyWindowClass(width);
    m_body->layout()->setContentsMargins(padding, 20, padding, 32);
    // Bar height by window class: 10 on a phone, 12 on a tablet, 6 otherwise.
    m_financial->setBarHeight(windowClass == Responsive::WindowClass::Phone    ? 10
                              : windowClass == Responsive::WindowClass::Tablet ? 12
                                                                               : 6);
    const bool desktop = windowClass == Responsive::WindowClass::Desktop;
    // The grid is rebuilt only when the desktop flag differs from the last arrangement, not on
    // every resize.
    if (m_arrangedClass != int(desktop)) {
        m_arrangedClass = int(desktop);
        _arrangeQuickLinks(desktop);
    }
}

void HomePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void HomePage::showEvent(QShowEvent* event)
{
    // Also run on show, so the layout matches the width the page appears at.
    QWidget::showEvent(event);
    _applyWindowClass();
}
