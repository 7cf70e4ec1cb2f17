/*
 * Builds and drives the late-payers screen: a header with back, export and search, the offline
 * strip, a row of stage chips and a list area, all fed by the page's own StudentsBloc. Each user
 * choice (stage chip, search text, refresh, return to the foreground) updates m_selectedStageId or
 * m_searchText and sends a FetchStudents with StudentsFilter::Late through _fetch; scrolling near
 * the end sends LoadMoreStudents with the same three values. _onStateChanged maps each bloc state
 * onto the list area. A profile opened from a card is pushed with the same bloc, and the list is
 * fetched again once it returns.
 */
#include "features/students/presentation/pages/late_students_page.h"

#include "features/export/presentation/widgets/list_export_action.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/responsive.h"
#include "features/students/domain/entities/educational_stage.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/pages/student_detail_page.h"
#include "features/students/presentation/widgets/late_student_card_delegate.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "shared/lifecycle/resume_observer.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/circular_progress_indicator.h"
#include "shared/widgets/offline_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Name of the first chip, the one with no stage id. _loadDynamicStages and the chips' initial
// selection both use it, so _onStageSelected maps it back to an empty m_selectedStageId.
const QString kAllStagesTab = QStringLiteral("الكل");

} // namespace

LateStudentsPage::LateStudentsPage(std::shared_ptr<StudentsBloc> ownBloc, StudentScreens screens, QWidget* parent)
    : QWidget(parent), m_bloc(std::move(ownBloc)), m_screens(std::move(screens))
{
    setObjectName(QStringLiteral("lateStudentsPage"));
    // The page paints its own background in AppColors::background rather than relying on its
    // parent's.
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, AppColors::background);
    setPalette(shade);

    // Back in the foreground with nothing covering this page: the list may
    // have changed meanwhile.
    new ResumeObserver(this, [this] { _fetch(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The header is built first because it creates m_searchBar, which _buildListArea connects to.
    // The list view must exist before _bindShortcuts and _applyWindowClass use it.
    layout->addWidget(_buildHeader());
    m_offlineNotice = new OfflineIndicator(m_screens.status, OfflineIndicator::Look::Strip, this);
    layout->addWidget(m_offlineNotice);
    layout->addWidget(_buildStageChips());
    layout->addWidget(_buildListArea(), 1);
    _bindShortcuts();

    // Connected after the widgets exist and before the first fetch, so the states that fetch
    // produces are drawn.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &LateStudentsPage::_onStateChanged);
    _applyWindowClass();
    // The first request covers all stages (m_selectedStageId empty) with an empty search.
    _fetch();
}

LateStudentsPage::~LateStudentsPage()
{
    // The list lives exactly as long as the page; a request still under way
    // ends quietly.
    m_bloc->close();
}

QWidget* LateStudentsPage::_buildHeader()
{
    auto* back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
    back->setToolTip(QStringLiteral("رجوع"));
    m_searchBar = new AppSearchBar([this](const QString& text) { _onSearch(text); });
    // Stage and search are read when the button is pressed, so the export matches the list on
    // screen at that moment.
    auto* exportButton = ListExportAction::bind(this, [this] {
        ListExportAction::start(this, QStringLiteral("قائمة متأخري الدفع"), QStringLiteral("متأخرو الدفع.csv"),
                                ListExportAction::studentsList(StudentsFilter::Late, m_selectedStageId, m_searchText));
    });
    m_header = new AppHeader(QStringLiteral("متأخرو الدفع ⚠️"), back, exportButton, {m_searchBar}, AppColors::error);
    return m_header;
}

QWidget* LateStudentsPage::_buildStageChips()
{
    // The tabs must be filled before their names are taken. The chips start on kAllStagesTab,
    // matching the empty m_selectedStageId.
    _loadDynamicStages();
    QStringList names;
    for (const StageTab& tab : std::as_const(m_stageTabs))
        names.append(tab.name);
    m_stageChips = new AppFilterChips(names, kAllStagesTab, [this](const QString& name) { _onStageSelected(name); });
    m_stageChips->setAccentColor(AppColors::error);
    m_chipsRow = new QWidget;
    auto* row = new QHBoxLayout(m_chipsRow);
    row->addWidget(m_stageChips);
    return m_chipsRow;
}

QWidget* LateStudentsPage::_buildListArea()
{
    m_model = new StudentsListModel(this);
    m_listView = new StudentsListView(m_model, new LateStudentCardDelegate);
    // Down or Enter in the search box: on to the first result.
    connect(m_searchBar, &AppSearchBar::resultsWanted, m_listView, [view = m_listView] { view->focusFirstCard(); });
    m_listView->setDeletable(false); // deleting is the profile's business
    m_listView->setEmptyText(emptyText);
    m_listView->setEmptyIcon(AppIcon::CheckCircle, AppColors::success);
    m_listView->setEmptyTextPosition(0.25);
    connect(m_listView, &StudentsListView::studentActivated, this, &LateStudentsPage::_onStudentActivated);
    // A refresh from the view resends the same page-1 request without setting m_newListAsked, so
    // _onStateChanged keeps the scroll position.
    connect(m_listView, &StudentsListView::refreshRequested, this, &LateStudentsPage::_fetch);
    connect(m_listView, &StudentsListView::nearEnd, this, &LateStudentsPage::_onNearEnd);

    // One of: nothing, the loading ring, the error text, the list.
    m_area = new ListAreaStack(m_listView, QStringLiteral("lateStudentsError"), AppColors::error);
    return m_area;
}

void LateStudentsPage::_bindShortcuts()
{
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 goes through the view's own refresh trigger rather than calling _fetch directly.
    connect(refresh, &QShortcut::activated, m_listView, &StudentsListView::triggerRefresh);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &LateStudentsPage::_close);
}

void LateStudentsPage::_loadDynamicStages()
{
    // The "all" tab always comes first with no id, then one tab per stage. With no lists
    // repository, an empty SystemLists is handed to SystemListFallbacks::stagesOf.
    m_stageTabs = {{std::nullopt, kAllStagesTab}};
    const SystemLists lists = m_screens.lists ? m_screens.lists->lists() : SystemLists{};
    for (const SystemListItem& stage : SystemListFallbacks::stagesOf(lists))
        m_stageTabs.append({stage.id, stage.name});
}

FetchStudents LateStudentsPage::_lateRequest() const
{
    // Always page 1 of the Late filter; further pages go through _onNearEnd.
    return FetchStudents{m_selectedStageId, StudentsFilter::Late, m_searchText};
}

void LateStudentsPage::_fetch()
{
    m_bloc->add(_lateRequest());
}

void LateStudentsPage::_onStageSelected(const QString& name)
{
    // Tabs are matched by name, and the first match wins. A name with no tab does nothing.
    for (const StageTab& tab : std::as_const(m_stageTabs)) {
        if (tab.name != name)
            continue;
        // Re-selecting the current stage sends nothing. For example, tapping the "all" chip while
        // m_selectedStageId is already empty returns here.
        if (tab.id == m_selectedStageId)
            return;
        m_selectedStageId = tab.id;
        m_stageChips->setSelected(name);
        m_newListAsked = true;
        _fetch();
        return;
    }
}

void LateStudentsPage::_onSearch(const QString& text)
{
    m_searchText = text;
    // A new search must start at the top, unlike a refresh.
    m_newListAsked = true;
    _fetch();
}

void LateStudentsPage::_onNearEnd()
{
    // More is loaded only from a loaded list that still has pages. During loading, after an error,
    // at hasReachedMax, or while the page is hidden (a profile on top), nothing is sent.
    const auto* loaded = std::get_if<StudentsLoaded>(&m_bloc->state());
    if (!loaded || loaded->hasReachedMax || !isVisible())
        return;
    m_bloc->add(LoadMoreStudents{m_selectedStageId, StudentsFilter::Late, m_searchText});
}

void LateStudentsPage::_onStateChanged()
{
    const StudentsState& state = m_bloc->state();
    if (const auto* loaded = std::get_if<StudentsLoaded>(&state)) {
        m_offlineNotice->setShowingCopy(loaded->fromCopy);
        // The second argument tells the model whether more rows may follow: true while
        // hasReachedMax is false.
        m_model->setStudents(loaded->students, !loaded->hasReachedMax);
        if (m_newListAsked) {
            // Another stage or search starts at the top; a further page or a
            // refresh keeps the place.
            m_newListAsked = false;
            m_listView->scrollToTop();
        }
        m_area->showArea(Area::List);
    } else if (const auto* error = std::get_if<StudentsError>(&state)) {
        // A list on screen stays, and the message comes as a notification (a
        // refused deletion from a profile opened here; the reload that follows
        // brings the student back). Otherwise the message takes the list's
        // place.
        if (m_area->shownArea() == Area::List)
            showAppNotification(this, error->message, AppNotificationType::error);
        else
            m_area->showError(error->message);
    } else {
        // Loading shows the ring. StudentsInitial and StudentPaymentUpdated both blank the area.
        m_area->showArea(std::holds_alternative<StudentsLoading>(state) ? Area::Loading : Area::Blank);
    }
}

void LateStudentsPage::_applyWindowClass()
{
    // Every width shows the list (no grid).
    const int width = Responsive::windowWidth(this);
    // The same width-derived padding goes to the list and to the chips row so their edges line up;
    // the 12 and 4 vertical margins stay fixed.
    const int padding = Responsive::horizontalPadding(width);
    m_listView->setPhone(Responsive::isMobile(width));
    m_listView->setHorizontalPadding(padding);
    m_chipsRow->layout()->setContentsMargins(padding, 12, padding, 4);
}

void LateStudentsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Re-applied on each resize so crossing the mobile width switches the card look at once.
    _applyWindowClass();
}

void LateStudentsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _applyWindowClass();
    // Photos are requested once the list has been shown.
    m_listView->setAvatarSession({true});
}

void LateStudentsPage::_onStudentActivated(const QString& id)
{
    // The id is looked up in the model, not in the bloc state. When itemAt gives no item, nothing
    // opens.
    if (const StudentCardItem* item = m_model->itemAt(m_model->rowOfId(id)))
        _openProfile(item->student);
}

void LateStudentsPage::_openProfile(const Student& student)
{
    // The profile acts on this screen's own list: its corrections and
    // deletions reload this list, not the students tab's.
    _pushAndRefresh(new StudentDetailPage(student, m_bloc, m_screens));
}

QCoro::Task<> LateStudentsPage::_pushAndRefresh(QWidget* page)
{
    // The page may be destroyed while the profile is open, so after the co_await the fetch goes
    // through this QPointer, never through `this`.
    QPointer<LateStudentsPage> self(this);
    // Over this page, in the navigator that shows it.
    Navigator* navigator = qobject_cast<Navigator*>(parentWidget());
    // Falls back to the root navigator when the page is not shown inside a Navigator.
    if (!navigator)
        navigator = AppRouter::navigatorKey();
    if (!navigator) {
        // With no navigator the profile was never shown and nothing else holds it, so it is
        // deleted here.
        delete page;
        co_return;
    }
    // Suspends until the pushed page closes; its result is ignored.
    co_await navigator->pushForResult(page);
    // A payment corrected or a student deleted there shows here.
    if (self)
        self->_fetch();
}

void LateStudentsPage::_close()
{
    // Only a page inside a Navigator can close itself; elsewhere back and Escape do nothing.
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}
