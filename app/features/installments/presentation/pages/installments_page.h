#pragma once

#include "features/installments/domain/entities/installment.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "shared/widgets/list_area_stack.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>

class DataChanges;
class AppFilterChips;
class AppHeader;
class AppSearchBar;
class InstallmentsBloc;
class InstallmentsListModel;
class InstallmentsListView;
class InstallmentsRepository;
class RetryBackoff;

// The installments screen: the students' accounts with what each still
// owes, filtered by the four payment chips and searched by name, a list on
// phone and tablet widths and a grid on desktop widths, more pages while
// scrolling. It owns its InstallmentsBloc (created and closed with it).
// Shown as the main layout's installments tab, and as a page of its own with
// a back arrow (from the dashboard).
//
// A click or Enter on an account opens the payment sheet through the opener
// set with setPaymentSheetOpener; once the sheet reports that it closed, the
// list refreshes in place. Without an opener a short notice says that
// payment entry is coming.
//
// Refreshes: pull-to-refresh and F5, after the payment sheet, when the
// program returns to the foreground while this page is on top, and by
// itself after a failed list (RetryBackoff), so the list comes back once the
// server or the offline copy answers again.
// Keyboard: arrows move through the accounts, Enter opens the payment sheet,
// Ctrl+F search, F5 refresh, Escape back (page with a back arrow).
class InstallmentsPage : public QWidget {
    Q_OBJECT
public:
    using Area = ListAreaStack::Area;

    static inline const QString title = QStringLiteral("إدارة الأقساط");
    static inline const QString emptyText = QStringLiteral("لا توجد سجلات مطابقة");
    static inline const QString paymentComingText = QStringLiteral("تسجيل الدفعات قادم قريباً");

    // Called when the payment sheet has closed, whatever the outcome.
    using SheetClosed = std::function<void()>;
    // Opens the payment sheet for an account over `page`; calls `closed`
    // once the sheet is gone.
    using PaymentSheetOpener = std::function<void(QWidget* page, const Installment&, SheetClosed closed)>;

    // `changes` (optional): recorded payments update their cards in place.
    InstallmentsPage(std::shared_ptr<InstallmentsRepository> repository, bool showBackButton,
                     QWidget* parent = nullptr, DataChanges* changes = nullptr);
    ~InstallmentsPage() override;

    // What opens the payment sheet (set by the application level; none: a
    // notice says payments are not available here).
    void setPaymentSheetOpener(PaymentSheetOpener opener) { m_opener = std::move(opener); }

    bool showBackButton() const { return m_showBackButton; }
    InstallmentsFilter selectedFilter() const { return _selectedFilter; }
    QString searchText() const { return _searchText; }
    std::shared_ptr<InstallmentsBloc> bloc() const { return _bloc; }
    Area shownArea() const { return m_area->shownArea(); }
    QString errorText() const { return m_area->errorText(); }
    bool isRetryPending() const;

    AppHeader* header() const { return m_header; }
    AppSearchBar* searchBar() const { return m_searchBar; }
    AppFilterChips* filterChips() const { return m_chips; }
    InstallmentsListView* listView() const { return m_listView; }
    InstallmentsListModel* listModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildHeader();
    QWidget* _buildChips();
    QWidget* _buildListArea();
    void _bindShortcuts();
    void _onFilterSelected(const QString& label);
    void _onSearch(const QString& text);
    void _fetch();
    void _onScroll();
    void _onStateChanged();
    void _applyWindowClass();
    void _openPaymentSheet(const Installment& installment);
    void _close();

    bool m_showBackButton;
    InstallmentsFilter _selectedFilter;
    QString _searchText;
    std::shared_ptr<InstallmentsBloc> _bloc;
    PaymentSheetOpener m_opener;
    bool m_newListAsked = false;
    RetryBackoff* m_retry = nullptr;

    AppHeader* m_header = nullptr;
    AppSearchBar* m_searchBar = nullptr;
    AppFilterChips* m_chips = nullptr;
    QWidget* m_chipsRow = nullptr;
    ListAreaStack* m_area = nullptr;
    InstallmentsListModel* m_model = nullptr;
    InstallmentsListView* m_listView = nullptr;
};
