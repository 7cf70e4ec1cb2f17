/*
 * Builds the installments screen and connects it to an InstallmentsBloc. Choosing a chip,
 * searching, pull-to-refresh, returning to the foreground and timed retries all go through _fetch
 * as a FetchInstallments event; reaching the end of the list sends LoadMoreInstallments. The page
 * keeps the filter and search text and sends both with every event, so a further page uses the
 * same query. _onStateChanged turns each state the Bloc emits into model entries and the
 * ListAreaStack's list, error, loading or blank area, and reports success or failure to
 * RetryBackoff. The window width decides phone fonts, grid mode and padding, and these are applied
 * again on resize and on show.
 */
#include "features/installments/presentation/pages/installments_page.h"


#include "features/export/presentation/widgets/list_export_action.h"

#include "core/constants/app_colors.h"
#include "core/routes/navigator.h"
#include "core/utils/responsive.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/bloc/installments_bloc.h"
#include "features/installments/presentation/widgets/installments_filter_chips.h"
#include "features/installments/presentation/widgets/installments_list_model.h"
#include "features/installments/presentation/widgets/installments_list_view.h"
#include "shared/lifecycle/resume_observer.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/lifecycle/retry_backoff.h"
#include "shared/widgets/app_search_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

} // namespace

InstallmentsPage::InstallmentsPage(std::shared_ptr<InstallmentsRepository> repository, bool showBackButton,
                                   QWidget* parent, DataChanges* changes)
    : QWidget(parent),
      m_showBackButton(showBackButton),
      _selectedFilter(InstallmentsFilter::All),
      _bloc(InstallmentsBloc::create(std::move(repository), changes))
{
    setObjectName(QStringLiteral("installmentsPage"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, AppColors::background);
    setPalette(shade);

    // Back in the foreground with nothing covering this page: payments may
    // have been recorded elsewhere meanwhile.
    new ResumeObserver(this, [this] { _fetch(); });

    // The header is built before the list area because _buildListArea connects m_searchBar's
    // resultsWanted, so m_searchBar must already exist.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());
    layout->addWidget(_buildChips());
    layout->addWidget(_buildListArea(), 1);
    // Shortcuts are bound after the list area because F5 connects to m_listView.
    _bindShortcuts();

    // The connection is made before the first _fetch so that no state from that fetch is missed.
    connect(_bloc.get(), &BlocBase::stateChanged, this, &InstallmentsPage::_onStateChanged);
    // This needs m_listView and m_chipsRow, so it runs after all three parts are built.
    _applyWindowClass();
    _fetch();
}

InstallmentsPage::~InstallmentsPage()
{
    // A request still under way ends quietly.
    _bloc->close();
}


QWidget* InstallmentsPage::_buildHeader()
{
    // On the tab, which has no back arrow, back stays null.
    AppHeaderButton* back = nullptr;
    if (m_showBackButton) {
        back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
        back->setToolTip(QStringLiteral("رجوع"));
    }
    m_searchBar = new AppSearchBar([this](const QString& text) { _onSearch(text); });
    // The lambda reads _selectedFilter and _searchText when it is clicked, so the export follows
    // the current chip and search, not the ones in place when the header was built.
    auto* exportButton = ListExportAction::bind(this, [this] {
        ListExportAction::start(this, QStringLiteral("قائمة الأقساط"), QStringLiteral("الأقساط.csv"),
                                ListExportAction::installmentsList(_selectedFilter, _searchText));
    });
    m_header = new AppHeader(title, back, exportButton, {m_searchBar});
    return m_header;
}

QWidget* InstallmentsPage::_buildChips()
{
    // The chip shown as selected starts from _selectedFilter, which the constructor sets to All.
    m_chips = new AppFilterChips(InstallmentsFilterChips::labels(), InstallmentsFilterChips::labelOf(_selectedFilter),
                                 [this](const QString& label) { _onFilterSelected(label); });
    m_chipsRow = new QWidget;
    auto* row = new QHBoxLayout(m_chipsRow);
    row->addWidget(m_chips);
    return m_chipsRow;
}

QWidget* InstallmentsPage::_buildListArea()
{
    // RetryBackoff calls _fetch again after a failed list.
    m_retry = new RetryBackoff([this] { _fetch(); }, this);
    m_model = new InstallmentsListModel(this);
    m_listView = new InstallmentsListView(m_model);
    // Down or Enter in the search box: on to the first result.
    connect(m_searchBar, &AppSearchBar::resultsWanted, m_listView, [view = m_listView] { view->focusFirstCard(); });
    m_listView->setEmptyText(emptyText);
    connect(m_listView, &InstallmentsListView::installmentActivated, this, &InstallmentsPage::_openPaymentSheet);
    connect(m_listView, &CardListView::refreshRequested, this, &InstallmentsPage::_fetch);
    connect(m_listView, &CardListView::nearEnd, this, &InstallmentsPage::_onScroll);
    m_area = new ListAreaStack(m_listView, QStringLiteral("installmentsError"), AppColors::primary);
    return m_area;
}

void InstallmentsPage::_bindShortcuts()
{
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, m_listView, &CardListView::triggerRefresh);
    // Escape is bound only on the page with a back arrow, so on the tab it does nothing here.
    if (m_showBackButton) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &InstallmentsPage::_close);
    }
}

bool InstallmentsPage::isRetryPending() const
{
    return m_retry->isPending();
}

void InstallmentsPage::_fetch()
{
    // A pending timed retry is cancelled so that a fetch the user asked for and a scheduled one
    // are not both sent.
    m_retry->cancel();
    _bloc->add(FetchInstallments{_selectedFilter, _searchText});
}

void InstallmentsPage::_onFilterSelected(const QString& label)
{
    const std::optional<InstallmentsFilter> filter = InstallmentsFilterChips::filterOf(label);
    // A label that filterOf does not know, or another tap on the current chip, reloads nothing and
    // keeps the scroll position.
    if (!filter || *filter == _selectedFilter)
        return;
    _selectedFilter = *filter;
    m_chips->setSelected(label);
    // This marks the next loaded list as a new query, which _onStateChanged scrolls to the top.
    m_newListAsked = true;
    _fetch();
}

void InstallmentsPage::_onSearch(const QString& text)
{
    _searchText = text;
    m_newListAsked = true;
    _fetch();
}

void InstallmentsPage::_onScroll()
{
    const auto* loaded = std::get_if<InstallmentsLoaded>(&_bloc->state());
    // Pages are added only to a loaded list that has more to give and only while the page is
    // visible. nearEnd during loading or after an error is ignored.
    if (!loaded || loaded->hasReachedMax || !isVisible())
        return;
    _bloc->add(LoadMoreInstallments{_selectedFilter, _searchText});
}

void InstallmentsPage::_onStateChanged()
{
    const InstallmentsState& state = _bloc->state();
    if (const auto* loaded = std::get_if<InstallmentsLoaded>(&state)) {
        // The model gets the entries and whether more pages remain (!hasReachedMax).
        m_model->setEntries(loaded->entries, !loaded->hasReachedMax);
        if (m_newListAsked) {
            // Another chip or search starts at the top; a further page or a
            // refresh keeps the place.
            m_newListAsked = false;
            m_listView->scrollToTop();
        }
        m_area->showArea(Area::List);
        m_retry->succeeded();
    } else if (const auto* error = std::get_if<InstallmentsError>(&state)) {
        m_area->showError(error->errorMessage);
        m_retry->failed();
    } else {
        // Any other state shows Loading for InstallmentsLoading and Blank for the rest, such as
        // the state before the first fetch.
        m_area->showArea(std::holds_alternative<InstallmentsLoading>(state) ? Area::Loading : Area::Blank);
    }
}

void InstallmentsPage::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const int padding = Responsive::horizontalPadding(width);
    // Phone sizing and grid mode are decided separately, so a width that is neither mobile nor
    // desktop gets list cards with the larger fonts.
    m_listView->setPhone(Responsive::isMobile(width));
    m_listView->setGridMode(Responsive::isDesktop(width));
    m_listView->setHorizontalPadding(padding);
    // The chips row uses the same side padding as the list, with 12 px above and 4 px below.
    m_chipsRow->layout()->setContentsMargins(padding, 12, padding, 4);
}

void InstallmentsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void InstallmentsPage::showEvent(QShowEvent* event)
{
    // The width may have changed while the page was hidden, so the window class is applied again
    // on show.
    QWidget::showEvent(event);
    _applyWindowClass();
}

void InstallmentsPage::_openPaymentSheet(const Installment& installment)
{
    if (!m_opener) {
        showAppNotification(this, paymentComingText, AppNotificationType::info);
        return;
    }
    // A payment made in the sheet updates its card through the Bloc
    // (DataChanges): nothing to do when the sheet closes.
    m_opener(this, installment, {});
}

void InstallmentsPage::_close()
{
    // Only a Navigator parent removes the page; under any other parent nothing happens.
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}
