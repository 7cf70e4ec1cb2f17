#pragma once

#include "features/stats/domain/entities/app_stats.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppFilterChips;
class KpiCard;
class PaymentDonut;
class PullToRefresh;
class QLabel;
class QScrollArea;
class QStackedWidget;
class RtlBarChart;
class StatsBloc;
class SystemListsRepository;
struct _KpiItem;

// The statistics tab: four key figures and three charts (students per
// stage or grade, payment status, money collected per month) for one stage
// or the whole school over this school year. It owns a StatsBloc over the
// registered StatsRepository, created and closed with the page; the stage
// chips are "الكل" and the school's stages (the kept system lists, else the
// four fixed ones); choosing another stage chip asks for that stage's id,
// pulling down or F5 refreshes the stage shown (quietly).
class StatsPage : public QWidget {
    Q_OBJECT
public:
    enum class Area { Blank, Loading, Error, Content };

    static inline const QString period = QStringLiteral("هذا العام");
    static inline const QString allStages = QStringLiteral("الكل");
    static inline const QString noDataText = QStringLiteral("لا توجد بيانات");

    explicit StatsPage(std::shared_ptr<SystemListsRepository> lists, QWidget* parent = nullptr);
    ~StatsPage() override;

    // A short amount for the monthly chart's tooltip: 2.3م, 250ك, 999.
    static QString _formatCurrency(double amount);

    std::shared_ptr<StatsBloc> bloc() const { return m_bloc; }
    // The name on the chosen stage chip.
    QString selectedStage() const { return m_selectedStage; }
    Area shownArea() const;
    QString errorText() const;
    AppFilterChips* stageChips() const { return m_chips; }
    PullToRefresh* pullToRefresh() const { return m_pull; }
    // The parts of the figures on screen (null before any are shown).
    QList<KpiCard*> kpiCards() const { return m_kpis; }
    RtlBarChart* distributionChart() const { return m_distribution; }
    QLabel* distributionEmptyLabel() const { return m_distributionEmpty; }
    QString distributionTitle() const { return m_distributionTitle; }
    PaymentDonut* paymentDonut() const { return m_donut; }
    RtlBarChart* monthlyChart() const { return m_monthly; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildHeader();
    void _onStageSelected(const QString& stage);
    void _fetch();
    // The id of the stage chip named `name` (none for "الكل").
    std::optional<qint64> _stageIdOf(const QString& name) const;
    void _onStateChanged();
    void _show(Area area);
    // The loaded content for `stats` at the current window class.
    void _buildBody(const AppStats& stats);
    QWidget* _buildKpiGrid(const AppStats& stats);
    KpiCard* _buildKpiCard(const _KpiItem& item);
    QWidget* _buildChartCard(const QString& title, QWidget* chart, int height);
    QWidget* _buildBarChart(const AppStats& stats, int height);
    QWidget* _buildPaymentDonut(const AppStats& stats);
    QWidget* _buildMonthlyChart(const AppStats& stats, int height);

    std::shared_ptr<StatsBloc> m_bloc;
    struct StageTab {
        std::optional<qint64> id;
        QString name;
    };
    QList<StageTab> m_stageTabs;
    QString m_selectedStage = allStages;
    int m_builtClass = -1;

    AppFilterChips* m_chips = nullptr;
    QWidget* m_chipsRow = nullptr;
    QStackedWidget* m_area = nullptr;
    QWidget* m_blank = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QScrollArea* m_scroll = nullptr;
    PullToRefresh* m_pull = nullptr;
    QWidget* m_content = nullptr;

    QList<KpiCard*> m_kpis;
    RtlBarChart* m_distribution = nullptr;
    QLabel* m_distributionEmpty = nullptr;
    QString m_distributionTitle;
    PaymentDonut* m_donut = nullptr;
    RtlBarChart* m_monthly = nullptr;
};
