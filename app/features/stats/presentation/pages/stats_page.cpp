/*
 * Builds the statistics screen: a header with stage chips above a stacked area that shows a blank,
 * loading, error or content page according to the StatsBloc state. Choosing a chip, pulling to
 * refresh or pressing F5 queues a FetchStats for the page's period and the chosen stage id. Each
 * StatsLoaded state rebuilds the whole scrollable body, made of KPI grid, distribution bars,
 * payment donut and monthly bars, for the current window class. A resize that crosses into another
 * class rebuilds it from the last loaded figures. The member pointers to built widgets are
 * replaced on every rebuild.
 */
#include "features/stats/presentation/pages/stats_page.h"

#include "core/utils/data_changes.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/utils/responsive.h"
#include "features/stats/domain/repositories/stats_repository.h"
#include "features/stats/presentation/bloc/stats_bloc.h"
#include "features/stats/presentation/widgets/kpi_card.h"
#include "features/stats/presentation/widgets/payment_donut.h"
#include "features/stats/presentation/widgets/rtl_bar_chart.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "shared/formatters/number_formats.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/circular_progress_indicator.h"
#include "shared/widgets/pull_to_refresh.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace {

// The distribution chart's colours, by bar position.
const std::array<QColor, 6> barColors{QColor(0x14, 0x81, 0x75), QColor(0xC9, 0x93, 0x3A), QColor(0x2E, 0x7D, 0x32),
                                      QColor(0xFF, 0x98, 0x00), QColor(0x3F, 0x51, 0xB5), QColor(0x00, 0x96, 0x88)};

// Wraps the HTML-escaped text in a left-to-right, centred, bold block for use as a bar tooltip
// inside the right-to-left page.
QString ltrTooltip(const QString& text)
{
    return QStringLiteral("<div dir=\"ltr\" align=\"center\" style=\"font-weight: bold; font-size: 13px;\">%1</div>")
        .arg(text.toHtmlEscaped());
}

Responsive::WindowClass windowClassOf(const QWidget* widget)
{
    return Responsive::windowClass(Responsive::windowWidth(widget));
}

} // namespace

StatsPage::StatsPage(std::shared_ptr<SystemListsRepository> lists, QWidget* parent)
    : QWidget(parent), m_bloc(StatsBloc::create(sl<StatsRepository>(), slIfRegistered<DataChanges>().get()))
{
    // The first tab has no id and stands for the whole school. The other tabs follow the stage
    // order SystemListFallbacks gives for the kept lists, or for an empty SystemLists when no
    // repository is passed.
    m_stageTabs = {{std::nullopt, allStages}};
    const SystemLists kept = lists ? lists->lists() : SystemLists{};
    for (const SystemListItem& stage : SystemListFallbacks::stagesOf(kept))
        m_stageTabs.append({stage.id, stage.name});

    setObjectName(QStringLiteral("statsPage"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, AppColors::background);
    setPalette(shade);

    m_blank = new QWidget;
    m_loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new CircularProgressIndicator(AppColors::primary, 40), 0, Qt::AlignCenter);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("statsError"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setFont(AppTheme::font(15, QFont::DemiBold));
    m_error->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(AppColors::error.name()));
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("statsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both the scroll area and the content widget inside its viewport are given the page
    // background.
    m_scroll->setStyleSheet(QStringLiteral("#statsScroll, #statsScroll > QWidget > QWidget { background: %1; }")
                                .arg(AppColors::background.name()));
    m_pull = new PullToRefresh(m_scroll);
    // A pull goes through the same _fetch as a chip change. Since the filter is unchanged while
    // figures are shown, the bloc treats it as a quiet fetch.
    connect(m_pull, &PullToRefresh::refreshRequested, this, &StatsPage::_fetch);

    m_area = new QStackedWidget;
    // The insertion order matches the array in _show: blank, loading, error, content.
    for (QWidget* page : {m_blank, m_loading, static_cast<QWidget*>(m_error), static_cast<QWidget*>(m_scroll)})
        m_area->addWidget(page);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());
    layout->addWidget(m_area, 1);

    // F5 refreshes the figures shown (only while figures are shown).
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, [this] {
        // The shortcut acts only on the content page, so F5 queues nothing while loading, on an
        // error or before the first answer.
        if (shownArea() == Area::Content)
            m_pull->trigger();
    });

    connect(m_bloc.get(), &BlocBase::stateChanged, this, &StatsPage::_onStateChanged);
    // This runs once by hand so the stacked area matches the bloc's current state before any
    // signal arrives; then the first fetch is queued.
    _onStateChanged();
    _fetch();
}

StatsPage::~StatsPage()
{
    m_bloc->close();
}

QString StatsPage::_formatCurrency(double amount)
{
    // Infinite or NaN amounts print as 0.
    if (!std::isfinite(amount))
        amount = 0;
    // Millions keep one decimal and thousands are rounded to a whole number, each followed by its
    // suffix. For example, 2,460,000 gives "2.5" and 12,600 gives "13".
    if (amount >= 1'000'000)
        return QString::number(amount / 1'000'000, 'f', 1) + QStringLiteral("م");
    if (amount >= 1'000)
        return QString::number(std::llround(amount / 1'000)) + QStringLiteral("ك");
    // Below 1,000, negative amounts included, the value is clamped to ±1e15 before truncation so
    // the qint64 conversion stays in range; 999.9 gives "999".
    return QString::number(qint64(std::trunc(std::clamp(amount, -1e15, 1e15))));
}

QWidget* StatsPage::_buildHeader()
{
    QStringList stageNames;
    for (const StageTab& tab : std::as_const(m_stageTabs))
        stageNames.append(tab.name);
    m_chips = new AppFilterChips(stageNames, m_selectedStage,
                                 [this](const QString& stage) { _onStageSelected(stage); });
    // m_chipsRow is kept so that _buildBody can set its side padding for the window class.
    m_chipsRow = new QWidget;
    auto* row = new QHBoxLayout(m_chipsRow);
    row->addWidget(m_chips);
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppHeader(QStringLiteral("الإحصائيات والتقارير")));
    column->addWidget(m_chipsRow);
    return header;
}

void StatsPage::_onStageSelected(const QString& stage)
{
    // Picking the current chip again queues nothing. A new pick updates the chips before the fetch
    // is queued.
    if (stage == m_selectedStage)
        return;
    m_selectedStage = stage;
    m_chips->setSelected(stage);
    _fetch();
}

void StatsPage::_fetch()
{
    // A chip name not found among the tabs gives no stage id, which means the whole school.
    m_bloc->add(FetchStats{period, _stageIdOf(m_selectedStage)});
}

std::optional<qint64> StatsPage::_stageIdOf(const QString& name) const
{
    // The match is by displayed name, so the first of two stages with the same name wins.
    for (const StageTab& tab : m_stageTabs) {
        if (tab.name == name)
            return tab.id;
    }
    return std::nullopt;
}

void StatsPage::_onStateChanged()
{
    const StatsState& state = m_bloc->state();
    // Loading and error states leave the last built body in the scroll area; it is only hidden,
    // not removed.
    if (const auto* loaded = std::get_if<StatsLoaded>(&state)) {
        _buildBody(loaded->stats);
        _show(Area::Content);
    } else if (const auto* error = std::get_if<StatsError>(&state)) {
        m_error->setText(error->message);
        _show(Area::Error);
    } else {
        // StatsInitial shows the blank page.
        _show(std::holds_alternative<StatsLoading>(state) ? Area::Loading : Area::Blank);
    }
}

void StatsPage::_show(Area area)
{
    // int(area) indexes this array, so the Area values must follow the order blank, loading,
    // error, content.
    QWidget* pages[] = {m_blank, m_loading, m_error, m_scroll};
    m_area->setCurrentWidget(pages[int(area)]);
}

StatsPage::Area StatsPage::shownArea() const
{
    QWidget* current = m_area->currentWidget();
    if (current == m_loading)
        return Area::Loading;
    if (current == m_error)
        return Area::Error;
    if (current == m_scroll)
        return Area::Content;
    return Area::Blank;
}

QString StatsPage::errorText() const
{
    return m_error->text();
}

void StatsPage::_buildBody(const AppStats& stats)
{
    const Responsive::WindowClass windowClass = windowClassOf(this);
    // The class is stored so resizeEvent rebuilds only when the window class changes, not on every
    // resize step.
    m_builtClass = int(windowClass);
    const bool phone = windowClass == Responsive::WindowClass::Phone;
    const bool desktop = windowClass == Responsive::WindowClass::Desktop;
    const int padding = Responsive::horizontalPadding(Responsive::windowWidth(this));
    m_chipsRow->layout()->setContentsMargins(padding, 12, padding, 0);
    // Desktop puts the distribution and payment cards side by side and uses the shortest bars; the
    // class that is neither phone nor desktop gets the tallest.
    const int barHeight = desktop ? 200 : phone ? 240 : 280;
    const int donutHeight = desktop ? 200 : phone ? 140 : 160;

    QString stageName;
    // The title names the stage only when the report has a stage id that matches a tab.
    // Whole-school reports and unmatched ids get the general title.
    for (const StageTab& tab : std::as_const(m_stageTabs)) {
        if (stats.stageId && tab.id == stats.stageId)
            stageName = tab.name;
    }
    m_distributionTitle = stageName.isEmpty() ? QStringLiteral("توزيع الطلاب حسب المرحلة")
                                              : QStringLiteral("توزيع الطلاب - ") + stageName;
    QWidget* distribution = _buildChartCard(m_distributionTitle, _buildBarChart(stats, barHeight), barHeight);
    QWidget* payment = _buildChartCard(QStringLiteral("حالة السداد"), _buildPaymentDonut(stats), donutHeight);
    QWidget* monthly =
        _buildChartCard(QStringLiteral("التحصيل المالي (آخر 12 شهراً)"), _buildMonthlyChart(stats, barHeight), barHeight);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("statsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(padding, 16, padding, desktop ? 40 : 80);
    column->setSpacing(12);
    column->addWidget(_buildKpiGrid(stats));
    if (desktop) {
        column->addSpacing(14 - column->spacing());
        // Right to left: the distribution card (3 parts) at the start.
        auto* row = new QHBoxLayout;
        row->setSpacing(14);
        // Stretch factors 3 and 2 split the row's width 60/40. Top alignment keeps the payment
        // card from being stretched to the distribution card's height.
        row->addWidget(distribution, 3, Qt::AlignTop);
        row->addWidget(payment, 2, Qt::AlignTop);
        column->addLayout(row);
        column->addSpacing(14 - column->spacing());
        column->addWidget(monthly);
    } else {
        column->addSpacing((phone ? 16 : 20) - column->spacing());
        column->addWidget(distribution);
        column->addWidget(payment);
        column->addWidget(monthly);
    }
    // The final stretch keeps the cards packed at the top when the content is shorter than the
    // viewport.
    column->addStretch(1);

    // The old content goes with its charts; the scroll position stays.
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    // takeWidget hands the old content back to the page. It is deleted with deleteLater rather
    // than at once, after the new content is already in place.
    QWidget* old = m_scroll->takeWidget();
    m_scroll->setWidget(content);
    m_scroll->verticalScrollBar()->setValue(scrolled);
    m_content = content;
    if (old)
        old->deleteLater();
}

QWidget* StatsPage::_buildKpiGrid(const AppStats& stats)
{
    const std::array<_KpiItem, 4> items{{
        {QString::number(stats.totalStudents), QStringLiteral("👥"), QStringLiteral("إجمالي الطلاب"),
         QStringLiteral("نشط"), true, QColor(0xFF, 0xF2, 0xEE)},
        {NumberFormats::wholePercent(stats.collectionRate), QStringLiteral("💰"), QStringLiteral("نسبة التحصيل"),
         QStringLiteral("فعلي"), true, QColor(0xE8, 0xF5, 0xE9)},
        {QString::number(stats.busStudents), QStringLiteral("🚌"), QStringLiteral("طلاب الباص"),
         QStringLiteral("مشترك"), true, QColor(0xFF, 0xF8, 0xE1)},
        {QString::number(stats.latePayers), QStringLiteral("⚠"), QStringLiteral("متأخرو الدفع"),
         QStringLiteral("متبقي"), false, QColor(0xFF, 0xEB, 0xEE)},
    }};
    const bool phone = windowClassOf(this) == Responsive::WindowClass::Phone;
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // The list is refilled on each build, so it holds only the current cards.
    m_kpis.clear();
    for (int i = 0; i < 4; ++i) {
        KpiCard* card = _buildKpiCard(items[std::size_t(i)]);
        m_kpis.append(card);
        // Right to left: column 0 is the right-hand one.
        if (phone)
            layout->addWidget(card, i / 2, i % 2);
        else
            layout->addWidget(card, 0, i);
    }
    // Only the columns in use get stretch: two on a phone for the 2×2 grid, four otherwise for the
    // single row.
    for (int column = 0; column < (phone ? 2 : 4); ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

KpiCard* StatsPage::_buildKpiCard(const _KpiItem& item)
{
    return new KpiCard(item, windowClassOf(this) == Responsive::WindowClass::Phone);
}

QWidget* StatsPage::_buildChartCard(const QString& title, QWidget* chart, int height)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("chartCard"));
    card->setStyleSheet(QStringLiteral("#chartCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                            .arg(AppColors::surface.name(), AppColors::border.name()));
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("chartTitle"));
    heading->setFont(AppTheme::font(15, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textPrimary.name()));
    // Only the chart's height is fixed; its width follows the card.
    chart->setFixedHeight(height);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addWidget(chart);
    return card;
}

QWidget* StatsPage::_buildBarChart(const AppStats& stats, int height)
{
    const bool phone = windowClassOf(this) == Responsive::WindowClass::Phone;
    // Both pointers are cleared first, so after the call exactly one of them points at the new
    // widget.
    m_distribution = nullptr;
    m_distributionEmpty = nullptr;
    if (stats.distributionData.isEmpty()) {
        m_distributionEmpty = new QLabel(noDataText);
        m_distributionEmpty->setObjectName(QStringLiteral("distributionEmpty"));
        m_distributionEmpty->setAlignment(Qt::AlignCenter);
        m_distributionEmpty->setFont(AppTheme::font(phone ? 12 : 14));
        m_distributionEmpty->setStyleSheet(
            QStringLiteral("color: %1; background: transparent;").arg(AppColors::textMuted.name()));
        return m_distributionEmpty;
    }

    // The scale never goes below 5. Counts 0, 1 and 2 get a top of 6.5 and grid steps of 1.25; a
    // largest count of 40 gives a top of 52 and a step of 10.
    qint64 largest = 5;
    for (const auto& entry : stats.distributionData)
        largest = std::max(largest, entry.second);
    QList<RtlBarChart::Bar> bars;
    for (qsizetype i = 0; i < stats.distributionData.size(); ++i) {
        const auto& [label, count] = stats.distributionData[i];
        const QString countText = QString::number(count);
        // Colours repeat every six bars. A count below 1 passes an empty text in place of the
        // count, while its tooltip still shows the number.
        bars.append({double(count), barColors[std::size_t(i % 6)], label, count >= 1 ? countText : QString(),
                     ltrTooltip(countText + QStringLiteral(" طالب"))});
    }
    const int entries = int(bars.size());
    RtlBarChart::Style style;
    style.scaleTop = 1.3 * double(largest);
    style.gridStep = double(largest) / 4;
    // Each bar gets 60 px on a phone and 80 px otherwise, with floors of 280 and 360; for example,
    // 7 stages off a phone give 560.
    style.chartWidth = phone ? std::max(entries * 60, 280) : std::max(entries * 80, 360);
    style.chartHeight = height;
    style.barWidth = phone ? 24 : 32;
    style.labelSpace = phone ? 40 : 50;
    style.aboveSpace = 24;
    style.labelFont = AppTheme::font(phone ? 10 : 12, QFont::Bold);
    style.labelColor = AppColors::textPrimary;
    style.aboveFont = AppTheme::font(phone ? 12 : 14, QFont::Bold);
    style.animation = std::chrono::milliseconds(500);
    m_distribution = new RtlBarChart;
    m_distribution->setObjectName(QStringLiteral("distributionChart"));
    m_distribution->setBars(bars, style);
    return m_distribution;
}

QWidget* StatsPage::_buildPaymentDonut(const AppStats& stats)
{
    m_donut = new PaymentDonut(stats, windowClassOf(this) == Responsive::WindowClass::Phone);
    return m_donut;
}

QWidget* StatsPage::_buildMonthlyChart(const AppStats& stats, int height)
{
    const bool phone = windowClassOf(this) == Responsive::WindowClass::Phone;
    m_monthly = new RtlBarChart;
    m_monthly->setObjectName(QStringLiteral("monthlyChart"));
    if (stats.monthlyCollection.isEmpty())
        return m_monthly; // the card keeps its title and an empty area

    // The scale floor is 100,000. A largest amount of 250,000 gives a top of 325,000 and grid
    // steps of 62,500.
    double largest = 100'000;
    for (double amount : stats.monthlyCollection)
        largest = std::max(largest, amount);
    QList<RtlBarChart::Bar> bars;
    const qsizetype last = stats.monthlyCollection.size() - 1;
    QColor teal(0x14, 0x81, 0x75);
    teal.setAlphaF(0.8f);
    // The last amount gets its own colour; the others share the teal at 80% opacity.
    for (qsizetype i = 0; i <= last; ++i) {
        const double amount = stats.monthlyCollection[i];
        // value(i) gives an empty label when monthNames is shorter than the amounts. The tooltip
        // formats the amount with _formatCurrency, so 12,600 shows as "13" with the suffixes.
        bars.append({amount, i == last ? QColor(0xC9, 0x93, 0x3A) : teal, stats.monthNames.value(i), QString(),
                     ltrTooltip(_formatCurrency(amount) + NumberFormats::currencySuffix)});
    }
    RtlBarChart::Style style;
    style.scaleTop = 1.3 * largest;
    style.gridStep = largest / 4;
    // The width is fixed here, unlike the distribution chart, whose width grows with its number of
    // bars.
    style.chartWidth = phone ? 520 : 700;
    style.chartHeight = height;
    style.barWidth = phone ? 16 : 24;
    style.labelSpace = phone ? 36 : 44;
    style.aboveSpace = 8;
    style.labelFont = AppTheme::font(phone ? 10 : 11, QFont::DemiBold);
    style.labelColor = AppColors::textSecondary;
    style.aboveFont = style.labelFont;
    style.bottomLine = true;
    style.startAtEnd = true;
    style.animation = std::chrono::milliseconds(600);
    m_monthly->setBars(bars, style);
    return m_monthly;
}

void StatsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The arrangement and sizes follow the window class.
    const auto* loaded = std::get_if<StatsLoaded>(&m_bloc->state());
    // Rebuilds only when figures are loaded and the window class has changed. A resize within one
    // class, or on the loading or error page, leaves the body as built.
    if (loaded && m_builtClass != int(windowClassOf(this)))
        _buildBody(loaded->stats);
}
