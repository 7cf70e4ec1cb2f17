/*
 * Opens StatsPage offscreen and reads it back through its accessors. Before each test, a fresh
 * FakeStatsRepository is registered in the ServiceLocator. The fake logs every stage name and id
 * it is asked for, so tests can count the fetches that a chip click or a pull causes. Tests edit
 * m_repository->stats before open() to try edge cases; otherwise sampleStats supplies the figures.
 * open() waits until the page reports its content area, and each expected scale, colour and text
 * below is derived from those figures.
 */
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"
#include "features/stats/domain/repositories/stats_repository.h"
#include "features/stats/presentation/pages/stats_page.h"
#include "features/stats/presentation/widgets/kpi_card.h"
#include "features/stats/presentation/widgets/payment_donut.h"
#include "features/stats/presentation/widgets/rtl_bar_chart.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/pull_to_refresh.h"
#include "support/async_test.h"
#include "support/stored_system_lists.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QChartView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

// The statistics screen, offscreen, over a repository that answers at once
// with figures the test sets: key figures, the three charts as Qt Charts
// holds them (scales, colours, texts, reading order), and the stage chips.

namespace {

// Default period of the sample; the fake overwrites it with whatever period the page asks for.
const QString year = QStringLiteral("هذا العام");

// Four stage counts with a largest of 14, and payment counts 20 + 15 + 5 that sum to totalStudents
// (40).
AppStats sampleStats(std::optional<qint64> stageId = std::nullopt)
{
    AppStats stats;
    stats.period = year;
    stats.stageId = stageId;
    stats.totalStudents = 40;
    stats.collectionRate = 87.9;
    stats.busStudents = 12;
    stats.latePayers = 5;
    stats.distributionData = {{"روضة", 10}, {"ابتدائي", 14}, {"إعدادي", 9}, {"ثانوي", 7}};
    stats.paymentStatus = {{"paid", 20}, {"partial", 15}, {"unpaid", 5}};
    const QStringList months = {"كانون الثاني", "شباط", "آذار", "نيسان", "أيار", "حزيران",
                                "تموز", "آب", "أيلول", "تشرين الأول", "تشرين الثاني", "كانون الأول"};
    for (int i = 0; i < months.size(); ++i) {
        stats.monthNames.append(months[i]);
        // i % 5 cycles 0..4, so amounts run from 150,000 to 310,000. The largest, 310,000, sets
        // the monthly scale top of 1.3 × 310,000, and month 0's 150,000 gives its 150ك tooltip.
        stats.monthlyCollection.append(150'000.0 + 40'000.0 * (i % 5));
    }
    return stats;
}

// Answers with a copy of `stats` stamped with the period and stage asked for; there is no
// suspension point before co_return.
class FakeStatsRepository : public StatsRepository {
public:
    // Records the stage asked for by the name of the four fixed stages
    // ("الكل" for the whole school), and every id.
    QCoro::Task<Result<AppStats>> getStats(QString period, std::optional<qint64> stageId) override
    {
        QString name = QStringLiteral("الكل");
        // A stageId that matches no fallback stage, or nullopt, keeps the whole-school name, so
        // askedIds is the only record of such ids.
        for (const SystemListItem& stage : SystemListFallbacks::stages()) {
            if (stage.id == stageId)
                name = stage.name;
        }
        asked.append(name);
        askedIds.append(stageId);
        // Copied so each answer carries its own period and stageId while `stats` stays as the test
        // set it.
        AppStats answer = stats;
        answer.period = period;
        answer.stageId = stageId;
        co_return answer;
    }
    AppStats stats = sampleStats();
    QStringList asked;
    QList<std::optional<qint64>> askedIds;
};

// Value texts in the page's card order; tests compare the whole list, so that order is part of
// each expectation.
QStringList kpiValues(const StatsPage& page)
{
    QStringList values;
    for (const KpiCard* card : page.kpiCards())
        values.append(card->valueText());
    return values;
}

} // namespace

class TestStatsPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeStatsRepository> m_repository;

    // Builds the page over stored system lists, shows it at the given size and waits for loaded
    // content.
    std::unique_ptr<StatsPage> open(int width = 1280, int height = 900)
    {
        auto page = std::make_unique<StatsPage>(StoredSystemLists::create());
        page->resize(width, height);
        page->show();
        // QTRY_COMPARE returns on failure, which only compiles inside a void function; the void
        // lambda lets open() still return the page.
        [&] { QTRY_COMPARE(page->shownArea(), StatsPage::Area::Content); }();
        return page;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // Application-wide right-to-left; the barCentre ordering and scroll-edge checks rely on
        // it.
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    void init()
    {
        // Reset first so nothing from a previous test stays registered, then a new fake so `asked`
        // and `askedIds` start empty.
        ServiceLocator::instance().reset();
        m_repository = std::make_shared<FakeStatsRepository>();
        ServiceLocator::instance().registerInstance<StatsRepository>(m_repository);
    }

    void cleanup() { ServiceLocator::instance().reset(); }

    void showsTheKeyFiguresAndCharts()
    {
        auto page = open();
        // Exactly one fetch on open, for the whole school.
        QCOMPARE(m_repository->asked, QStringList({"الكل"}));
        // 87.9 shows as %87 because only the whole part of the rate is kept.
        QCOMPARE(kpiValues(*page), QStringList({"40", "%87", "12", "5"}));
        QCOMPARE(page->distributionTitle(), QStringLiteral("توزيع الطلاب حسب المرحلة"));
        RtlBarChart* chart = page->distributionChart();
        QVERIFY(chart);
        QCOMPARE(chart->barCount(), 4);
        // Largest count 14 gives a scale top of 1.3 × 14 = 18.2, with gridlines every 14 / 4 =
        // 3.5.
        QCOMPARE(chart->scaleTop(), 1.3 * 14);
        QCOMPARE(chart->gridStep(), 14 / 4.0);
        QCOMPARE(chart->labelText(0), QStringLiteral("روضة"));
        QCOMPARE(chart->aboveText(1), QStringLiteral("14"));
        QVERIFY(chart->tooltipText(1).contains(QStringLiteral("14 طالب")));
        // Right to left: the first entry stands right of the second.
        QVERIFY(chart->barCentre(0) > chart->barCentre(1));
        // Four bars give a 360-pixel chart, whereas seven bars get 80 each in
        // distributionColoursAndCounts.
        QCOMPARE(chart->chartView()->width(), 360);

        PaymentDonut* donut = page->paymentDonut();
        QCOMPARE(donut->sectionCount(), 3);
        // Sections follow paymentStatus order: paid, partial, unpaid.
        QCOMPARE(donut->sectionValue(0), 20.0);
        QCOMPARE(donut->sectionColor(0), QColor(0x2E, 0x7D, 0x32));
        QCOMPARE(donut->sectionColor(2), QColor(0x14, 0x81, 0x75));
        // The centre shows totalStudents rather than the section sum;
        // noStudentsDrawsTheNeutralRing keeps 20/15/5 and still expects 0.
        QCOMPARE(donut->centreText(), QStringLiteral("40"));
        QCOMPARE(donut->legendTexts(),
                 QStringList({"مسدّد بالكامل: 20", "مسدّد جزئياً: 15", "لم يسدّد: 5"}));

        RtlBarChart* monthly = page->monthlyChart();
        QCOMPARE(monthly->barCount(), 12);
        QCOMPARE(monthly->scaleTop(), 1.3 * 310'000);
        QCOMPARE(monthly->barColor(11), QColor(0xC9, 0x93, 0x3A));
        // rgb() drops alpha, so only the colour channels of bar 0 must match.
        QCOMPARE(monthly->barColor(0).rgb(), QColor(0x14, 0x81, 0x75).rgb());
        QCOMPARE(monthly->labelText(11), QStringLiteral("كانون الأول"));
        QVERIFY(monthly->tooltipText(0).contains(QStringLiteral("150ك ل.س")));
        // Bar 0, the first month, stands right of bar 11.
        QVERIFY(monthly->barCentre(0) > monthly->barCentre(11));
    }

    // The distribution chart opens at its start (right-hand) end, the
    // monthly chart at its left-hand end where the newest month stands.
    void scrollersStartWhereTheChartsBegin()
    {
        // Twelve bars counting 1 to 12, enough to overflow a 400-pixel page.
        m_repository->stats.distributionData.clear();
        for (int i = 0; i < 12; ++i)
            m_repository->stats.distributionData.append({QStringLiteral("صف %1").arg(i + 1), i + 1});
        auto page = open(400, 900);
        // Lets the layout settle before positions are read.
        QTest::qWait(50);
        for (RtlBarChart* chart : {page->distributionChart(), page->monthlyChart()}) {
            QScrollArea* scroller = chart->scroller();
            QVERIFY(chart->chartView()->width() > scroller->viewport()->width());
            // The chart's edges in viewport coordinates; a chart scrolled away from its left end
            // has a negative left.
            const int left = chart->chartView()->mapTo(scroller->viewport(), QPoint(0, 0)).x();
            const int right = left + chart->chartView()->width();
            // Distribution: right edge flush with the viewport's right. Monthly: left edge at 0.
            if (chart == page->distributionChart())
                QCOMPARE(right, scroller->viewport()->width());
            else
                QCOMPARE(left, 0);
        }
    }

    void emptyDistributionKeepsTheKeyFigures()
    {
        m_repository->stats.distributionData.clear();
        m_repository->stats.monthlyCollection.clear();
        m_repository->stats.monthNames.clear();
        auto page = open(800);
        // With no distribution data, a label replaces the chart, so the accessor is null; the
        // monthly chart still exists with zero bars.
        QVERIFY(!page->distributionChart());
        QVERIFY(page->distributionEmptyLabel());
        QCOMPARE(page->distributionEmptyLabel()->text(), QStringLiteral("لا توجد بيانات"));
        QVERIFY(page->distributionEmptyLabel()->isVisible());
        QCOMPARE(page->monthlyChart()->barCount(), 0);
        QCOMPARE(kpiValues(*page), QStringList({"40", "%87", "12", "5"}));
    }

    void noStudentsDrawsTheNeutralRing()
    {
        // Payment counts stay 20/15/5, so only totalStudents at zero decides the neutral ring.
        m_repository->stats.totalStudents = 0;
        auto page = open();
        PaymentDonut* donut = page->paymentDonut();
        QCOMPARE(donut->sectionCount(), 1);
        QCOMPARE(donut->sectionColor(0), QColor(0xF5, 0xE8, 0xE0));
        // A single section of value 1 fills the whole ring.
        QCOMPARE(donut->sectionValue(0), 1.0);
        QCOMPARE(donut->centreText(), QStringLiteral("0"));
    }

    void rateShowsItsWholePart()
    {
        // 99.99 must not round up to 100.
        m_repository->stats.collectionRate = 99.99;
        auto page = open();
        QCOMPARE(page->kpiCards().at(1)->valueText(), QStringLiteral("%99"));
    }

    void smallMonthsUseTheSmallestScale()
    {
        m_repository->stats.monthlyCollection = {5'000, 90'000, 20'000};
        m_repository->stats.monthNames = {"آب", "أيلول"}; // one name short: the third bar has none
        auto page = open();
        // The largest amount is 90,000. The expected top of 130,000 is 1.3 × 100,000 and the step
        // is 100,000 / 4, so the scale does not drop below 100,000.
        QCOMPARE(page->monthlyChart()->scaleTop(), 130'000.0);
        QCOMPARE(page->monthlyChart()->gridStep(), 25'000.0);
        // Bar 2 has no name, so its label is empty.
        QCOMPARE(page->monthlyChart()->labelText(2), QString());
    }

    void distributionColoursAndCounts()
    {
        // Seven counts, largest 4, one of them zero.
        m_repository->stats.distributionData = {{"أ", 3}, {"ب", 0}, {"ج", 2}, {"د", 1}, {"هـ", 2}, {"و", 1}, {"ز", 4}};
        auto page = open();
        RtlBarChart* chart = page->distributionChart();
        QCOMPARE(chart->barCount(), 7);
        // The seventh bar takes the first bar's colour again, while the sixth has a different one.
        QCOMPARE(chart->barColor(6), chart->barColor(0));
        QCOMPARE(chart->barColor(0), QColor(0x14, 0x81, 0x75));
        QCOMPARE(chart->barColor(5), QColor(0x00, 0x96, 0x88));
        QCOMPARE(chart->barValue(6), 4.0);
        // A count of 0 shows no number; the smallest scale is 5.
        QCOMPARE(chart->aboveText(1), QString());
        QCOMPARE(chart->aboveText(0), QStringLiteral("3"));
        // The largest count, 4, is under the floor of 5, so the top is 1.3 × 5 = 6.5.
        QCOMPARE(chart->scaleTop(), 6.5);
        // 80 pixels per bar: 560 for seven.
        QCOMPARE(chart->chartView()->width(), 7 * 80);
    }

    // Below 1,000 only the whole part is kept (999.9 → 999). Thousands round half up to a whole ك
    // (2,500 → 3ك, and 999,999 → 1000ك rather than moving to م). From 1,000,000 on, one decimal
    // with م (2,345,678 → 2.3م).
    void formatCurrency_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << 999.0 << "999";
        QTest::newRow("999.9") << 999.9 << "999";
        QTest::newRow("1,000") << 1'000.0 << "1ك";
        QTest::newRow("2,500 rounds half up") << 2'500.0 << "3ك";
        QTest::newRow("250,000") << 250'000.0 << "250ك";
        QTest::newRow("999,999") << 999'999.0 << "1000ك";
        QTest::newRow("1,000,000") << 1'000'000.0 << "1.0م";
        QTest::newRow("1,500,000") << 1'500'000.0 << "1.5م";
        QTest::newRow("2,345,678") << 2'345'678.0 << "2.3م";
        QTest::newRow("0") << 0.0 << "0";
    }
    void formatCurrency()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        // A static function, so it is checked without building a page.
        QCOMPARE(StatsPage::_formatCurrency(amount), text);
    }

    void stageChipsAskOnlyForANewStage()
    {
        auto page = open();
        // The fetch and title update land later through the event loop, hence the QTRY waits.
        QTest::mouseClick(page->stageChips()->chip("روضة"), Qt::LeftButton);
        QTRY_COMPARE(page->distributionTitle(), QStringLiteral("توزيع الطلاب - روضة"));
        // Clicking the already selected chip sends nothing, so four clicks make three fetches.
        QTest::mouseClick(page->stageChips()->chip("روضة"), Qt::LeftButton);
        QTest::mouseClick(page->stageChips()->chip("الكل"), Qt::LeftButton);
        QTRY_COMPARE(page->distributionTitle(), QStringLiteral("توزيع الطلاب حسب المرحلة"));
        QCOMPARE(m_repository->asked, QStringList({"الكل", "روضة", "الكل"}));
        QCOMPARE(page->selectedStage(), QStringLiteral("الكل"));
    }

    // The chips are the school's kept stages; a chip asks for its own id.
    void keptStagesMakeTheChips()
    {
        QTemporaryDir dir;
        // Stages are written to a temporary preference file and registered before open(), so the
        // chips are built from them.
        auto preferences = std::make_shared<PreferenceStore>(dir.filePath("prefs.ini"));
        QVERIFY(runTask(preferences->setString(StoredListKeys::stages,
                                               R"([{"id": 1, "name": "روضة"}, {"id": 14, "name": "ثانوي"}])")));
        ServiceLocator::instance().registerInstance<PreferenceStore>(preferences);
        auto page = open();
        // The whole-school chip comes first, then the stored stages in stored order.
        QCOMPARE(page->stageChips()->options(), (QStringList{"الكل", "روضة", "ثانوي"}));
        QTest::mouseClick(page->stageChips()->chip("ثانوي"), Qt::LeftButton);
        // Checked by id because the fake's names come from the fallback stages, not from the
        // stored list.
        QTRY_COMPARE(m_repository->askedIds, (QList<std::optional<qint64>>{std::nullopt, 14}));
        QTRY_COMPARE(page->distributionTitle(), QStringLiteral("توزيع الطلاب - ثانوي"));
    }

    void pullRefreshesTheStageShown()
    {
        auto page = open();
        QTest::mouseClick(page->stageChips()->chip("ثانوي"), Qt::LeftButton);
        // Waits for the stage's fetch and content before pulling, so the pull applies to the
        // chosen stage.
        QTRY_COMPARE(m_repository->asked.size(), 2);
        QTRY_COMPARE(page->shownArea(), StatsPage::Area::Content);
        page->pullToRefresh()->trigger();
        // The pull asks again for the stage shown, not for the whole school.
        QTRY_COMPARE(m_repository->asked, QStringList({"الكل", "ثانوي", "ثانوي"}));
        QCOMPARE(page->shownArea(), StatsPage::Area::Content);
    }

    void pictures()
    {
        // Screenshots are taken only when an output directory is given.
        if (qEnvironmentVariable("VESTRA_SHOT_DIR").isEmpty())
            QSKIP("VESTRA_SHOT_DIR not set");
        m_repository->stats = sampleStats();
        // One shot per width, each after choosing a stage.
        for (int width : {400, 800, 1280}) {
            auto page = open(width, 1400);
            QTest::mouseClick(page->stageChips()->chip("ابتدائي"), Qt::LeftButton);
            QTRY_COMPARE(page->selectedStage(), QStringLiteral("ابتدائي"));
            QTRY_COMPARE(page->shownArea(), StatsPage::Area::Content);
            QTest::qWait(900); // the animations
            saveShot(page.get(), "statistics", width, 1400);
        }
    }
};

// QTEST_MAIN creates a QApplication, which widgets need; the moc include is required because a
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestStatsPage)
#include "test_stats_page.moc"
