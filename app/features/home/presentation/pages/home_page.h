#pragma once

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <chrono>
#include <functional>
#include <memory>

class FinancialCard;
class HomeBloc;
class HomeHeader;
class PullToRefresh;
class QGridLayout;
class QLabel;
class QScrollArea;
class QuickLinkCard;

// Where the dashboard's quick links and its settings button lead: each a
// factory of the page to push above the main layout. The main layout's
// tab table fills it (the application level, screens.cpp);
// a link without a factory does nothing yet.
struct HomeDestinations {
    using Factory = std::function<QWidget*()>;

    Factory installments;
    Factory students;
    Factory latePayers;
    Factory systemLists;
    Factory studentForm;
    Factory settings;
};

// The dashboard, the main layout's first tab: a greeting header with three
// student counts, the quick links, and the school's money position. It owns
// a HomeBloc over the registered HomeRepository, created and closed with
// the page. The figures are asked for again on pull-to-refresh and F5, when
// the program returns to the foreground while the dashboard is on top, and
// whenever a write changed data (DataChanges, through the Bloc), so they are
// current under any page it opened without being asked for again on close.
class HomePage : public QWidget {
    Q_OBJECT
public:
    enum class Link { Installments, Students, LatePayers, SystemLists, StudentForm };
    static constexpr std::chrono::milliseconds refreshIndicatorTime{800};

    explicit HomePage(HomeDestinations destinations, QWidget* parent = nullptr);
    ~HomePage() override;

    std::shared_ptr<HomeBloc> bloc() const { return m_bloc; }
    HomeHeader* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    QuickLinkCard* quickLink(Link link) const { return m_links[std::size_t(link)]; }
    FinancialCard* financialCard() const { return m_financial; }
    PullToRefresh* pullToRefresh() const { return m_pull; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildBody();
    void _buildQuickLinks();
    void _arrangeQuickLinks(bool desktop);
    void _bindShortcuts();
    void _fetch();
    void _onStateChanged();
    void _applyWindowClass();
    // Pushes the destination's page above the layout.
    void _open(const HomeDestinations::Factory& factory);

    HomeDestinations m_destinations;
    std::shared_ptr<HomeBloc> m_bloc;
    int m_arrangedClass = -1;

    QScrollArea* m_scroll = nullptr;
    PullToRefresh* m_pull = nullptr;
    HomeHeader* m_header = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_linksTitle = nullptr;
    QGridLayout* m_linksGrid = nullptr;
    std::array<QuickLinkCard*, 5> m_links{};
    FinancialCard* m_financial = nullptr;
};
