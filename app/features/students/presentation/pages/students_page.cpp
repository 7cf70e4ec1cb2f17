/*
 * The students list screen: a header with back, add and search, a row of stage chips with the
 * statements and CSV export buttons, and a list area that shows nothing, the loading ring, the
 * error text or the list. Each change of stage or search text sends a fetch to the StudentsBloc it
 * was given. The bloc's state comes back through _onStateChanged, which fills the model and picks
 * what the area shows. A RetryBackoff is handed _fetch and told of each success and failure.
 * Profiles and the registration form are pushed through a Navigator, and the list is fetched again
 * when they return.
 */
#include "features/students/presentation/pages/students_page.h"

#include "features/export/presentation/widgets/list_export_action.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "features/statement/presentation/pdf/statement_batch.h"
#include "core/platform/platform_services.h"
#include "features/statement/presentation/widgets/statement_batch_dialog.h"
#include "core/utils/responsive.h"
#include "features/students/domain/entities/educational_stage.h"
#include "features/students/presentation/pages/student_detail_page.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/widgets/delete_student_dialog.h"
#include "features/students/presentation/widgets/student_avatar_rules.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/circular_progress_indicator.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {


// The first stage tab: every stage.
const QString kAllStagesTab = QStringLiteral("الكل");

// Prefers the application's root navigator. Only without one does it walk up the parents to the
// nearest Navigator, and it gives null if there is none.
Navigator* navigatorFor(QWidget* page)
{
    if (Navigator* root = AppRouter::navigatorKey())
        return root;
    for (QWidget* parent = page->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* navigator = qobject_cast<Navigator*>(parent))
            return navigator;
    }
    return nullptr;
}

} // namespace

StudentsPage::StudentsPage(bool showBackButton, std::shared_ptr<StudentsBloc> bloc, StudentScreens screens,
                           QWidget* parent)
    : QWidget(parent), m_bloc(std::move(bloc)), m_showBackButton(showBackButton), m_screens(std::move(screens))
{
    setObjectName(QStringLiteral("studentsPage"));
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, AppColors::background);
    setPalette(shade);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildHeader());
    // Kept as a member because _applyWindowClass sets its side margins to the list's horizontal
    // padding.
    m_chipsRow = new QHBoxLayout;
    m_chipsRow->addWidget(_buildStageChips(), 1);
    m_statementsButton = new QPushButton(QStringLiteral("كشوف الحساب"));
    m_statementsButton->setObjectName(QStringLiteral("statementsButton"));
    m_statementsButton->setToolTip(QStringLiteral("كشوف حساب الطلاب المعروضين في مجلد (Ctrl+P)"));
    m_statementsButton->setCursor(Qt::PointingHandCursor);
    m_statementsButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid %1; border-radius: 14px;"
                       " padding: 4px 12px; font-weight: bold; }"
                       "QPushButton:hover { background: %2; }")
            .arg(AppColors::primary.name(), AppColors::primary.lighter(190).name()));
    connect(m_statementsButton, &QPushButton::clicked, this, [this] { exportStatements(); });
    m_chipsRow->addWidget(m_statementsButton, 0, Qt::AlignVCenter);
    // The list on screen (stage, search) to a CSV file; Ctrl+E too. The
    // header's two places hold back and "+", so it sits beside the statements.
    auto* exportButton = new QPushButton(QStringLiteral("تصدير CSV"));
    exportButton->setObjectName(QStringLiteral("exportListButton"));
    exportButton->setToolTip(QStringLiteral("تصدير القائمة إلى ملف CSV (Ctrl+E)"));
    exportButton->setCursor(Qt::PointingHandCursor);
    // Copies the statements button's style sheet so the two buttons look alike.
    exportButton->setStyleSheet(m_statementsButton->styleSheet());
    auto exportList = [this] {
        // Exports the same stage and search text the list is fetched with, and the filter is
        // always All, as in _currentFetch.
        ListExportAction::start(this, QStringLiteral("قائمة الطلاب"), QStringLiteral("الطلاب.csv"),
                                ListExportAction::studentsList(StudentsFilter::All, m_selectedStageId, m_searchText));
    };
    connect(exportButton, &QPushButton::clicked, this, exportList);
    ListExportAction::bindShortcut(this, exportList);
    m_chipsRow->addWidget(exportButton, 0, Qt::AlignVCenter);
    layout->addLayout(m_chipsRow);
    // The header is built before the list area because _buildListArea connects to m_searchBar,
    // which _buildHeader creates.
    layout->addWidget(_buildListArea(), 1);
    _bindShortcuts();

    // Created before the bloc connection and the first _fetch, since both _fetch and
    // _onStateChanged use m_retry.
    m_retry = new RetryBackoff([this] { _fetch(); }, this);

    // Connected before _fetch so the state the first request produces is seen.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &StudentsPage::_onStateChanged);
    // Draw what the shared list holds now (the loading ring or the list),
    // then ask for the default list.
    if (std::holds_alternative<StudentsLoaded>(m_bloc->state())) {
        const auto& loaded = std::get<StudentsLoaded>(m_bloc->state());
        // The second argument is whether more pages may follow, so it is true until the bloc
        // reports hasReachedMax.
        m_model->setStudents(loaded.students, !loaded.hasReachedMax);
        m_listWasShown = true;
        m_area->showArea(Area::List);
    } else if (std::holds_alternative<StudentsLoading>(m_bloc->state())) {
        m_area->showArea(Area::Loading);
    }
    // Needs m_listView and m_chipsRow, so it runs after both are built.
    _applyWindowClass();
    _fetch();
}

QWidget* StudentsPage::_buildHeader()
{
    AppHeaderButton* back = nullptr;
    // The back button exists only when the page was opened with one; otherwise the header's
    // leading place is empty.
    if (m_showBackButton) {
        back = new AppHeaderButton(AppIcon::Back, [this] { _close(); });
        back->setToolTip(QStringLiteral("رجوع"));
    }
    auto* add = new AppHeaderButton(AppIcon::Add, [this] { _openAddStudent(); }, AppColors::secondary, Qt::white);
    add->setToolTip(QStringLiteral("إضافة طالب"));
    m_searchBar = new AppSearchBar([this](const QString& text) { _onSearch(text); });
    m_header = new AppHeader(QStringLiteral("قائمة الطلاب"), back, add, {m_searchBar});
    return m_header;
}

QWidget* StudentsPage::_buildStageChips()
{
    // Fills m_stageTabs first. The chips show only names, and _onStageSelected maps a chosen name
    // back to its id.
    _loadDynamicStages();
    QStringList names;
    for (const StageTab& tab : std::as_const(m_stageTabs))
        names.append(tab.name);
    m_stageChips = new AppFilterChips(names, kAllStagesTab, [this](const QString& name) { _onStageSelected(name); });
    return m_stageChips;
}

QWidget* StudentsPage::_buildListArea()
{
    m_model = new StudentsListModel(this);
    m_listView = new StudentsListView(m_model);
    // Down or Enter in the search box: on to the first result.
    connect(m_searchBar, &AppSearchBar::resultsWanted, m_listView, [view = m_listView] { view->focusFirstCard(); });
    m_listView->setEmptyText(QStringLiteral("لا يوجد طلاب مطابقون"));
    connect(m_listView, &StudentsListView::studentActivated, this, &StudentsPage::_openProfile);
    connect(m_listView, &StudentsListView::deleteRequested, this, &StudentsPage::_confirmDelete);
    connect(m_listView, &StudentsListView::refreshRequested, this, &StudentsPage::_refresh);
    connect(m_listView, &StudentsListView::nearEnd, this, &StudentsPage::_onNearEnd);

    // One of: nothing, the loading ring, the error text, the list.
    m_area = new ListAreaStack(m_listView, QStringLiteral("studentsError"), AppColors::primary);
    return m_area;
}

void StudentsPage::_bindShortcuts()
{
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, m_listView, &StudentsListView::triggerRefresh);
    auto* statements = new QShortcut(QKeySequence::Print, this);
    connect(statements, &QShortcut::activated, this, [this] { exportStatements(); });
    auto* create = new QShortcut(QKeySequence::New, this);
    connect(create, &QShortcut::activated, this, &StudentsPage::_openAddStudent);
    // Escape closes only a page that shows a back button, matching the header.
    if (m_showBackButton) {
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &StudentsPage::_close);
    }
}

StudentsPage::~StudentsPage() = default;

StatementBatchDialog* StudentsPage::statementBatchDialog() const
{
    return m_batchDialog;
}

QCoro::Task<> StudentsPage::exportStatements()
{
    // Only one statement batch runs at a time: a second request while the folder picker or the
    // dialog is open does nothing.
    if (m_batchDialog || m_choosingFolder)
        co_return;
    // The page can be destroyed while the folder picker is awaited, so self is checked before any
    // member is touched.
    QPointer<StudentsPage> self(this);
    m_choosingFolder = true;
    const auto folder =
        co_await PlatformServices::instance().pickFolder(this, QStringLiteral("اختر مجلد حفظ كشوف الحساب"));
    if (!self)
        co_return;
    m_choosingFolder = false;
    // An empty result means the picker was dismissed.
    if (!folder)
        co_return;
    // Without a factory, the folder is chosen but no dialog is made.
    const StatementBatchFactory factory = m_statementBatchFactory;
    if (!factory)
        co_return;
    auto* dialog = new StatementBatchDialog(factory(m_selectedStageId, m_searchText, *folder), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_batchDialog = dialog;
    // Example outcomes: Failed shows the error; Cancelled after 3 files reports 3 saved; a
    // finished run with 0 files says no students matched; 12 files reports 12 statements saved.
    connect(dialog, &StatementBatchDialog::finishedWith, this, [this](const StatementBatch::Outcome& outcome) {
        using Kind = StatementBatch::Outcome::Kind;
        const int written = int(outcome.files.size());
        if (outcome.kind == Kind::Failed)
            showAppNotification(this, outcome.error, AppNotificationType::error);
        else if (outcome.kind == Kind::Cancelled)
            showAppNotification(this, QStringLiteral("أُلغي إنشاء الكشوف بعد حفظ %1 ملف").arg(written),
                                AppNotificationType::info);
        else if (written == 0)
            showAppNotification(this, QStringLiteral("لا يوجد طلاب مطابقون"), AppNotificationType::info);
        else
            showAppNotification(this, QStringLiteral("تم حفظ %1 كشف حساب").arg(written), AppNotificationType::success);
    });
    // Opened first, then started, so the progress is on screen while it runs.
    dialog->open();
    dialog->start();
}

void StudentsPage::_loadDynamicStages()
{
    // The first tab has no id, so choosing it clears the stage filter.
    m_stageTabs = {{std::nullopt, kAllStagesTab}};
    // Without a lists repository, an empty SystemLists goes to stagesOf, which falls back to the
    // fixed stages.
    const SystemLists lists = m_screens.lists ? m_screens.lists->lists() : SystemLists{};
    for (const SystemListItem& stage : SystemListFallbacks::stagesOf(lists))
        m_stageTabs.append({stage.id, stage.name});
}

FetchStudents StudentsPage::_currentFetch() const
{
    return FetchStudents{m_selectedStageId, StudentsFilter::All, m_searchText};
}

void StudentsPage::_fetch()
{
    // Any pending retry is cancelled before the new request goes out.
    m_retry->cancel();
    m_bloc->add(_currentFetch());
}

void StudentsPage::_onStageSelected(const QString& name)
{
    // An unknown name matches no tab and does nothing.
    for (const StageTab& tab : std::as_const(m_stageTabs)) {
        if (tab.name != name)
            continue;
        // Choosing the tab already selected sends no request.
        if (tab.id == m_selectedStageId)
            return;
        m_selectedStageId = tab.id;
        m_stageChips->setSelected(name);
        m_listKept = false; // another list: its loading ring shows
        m_newListAsked = true;
        _fetch();
        return;
    }
}

void StudentsPage::_onSearch(const QString& text)
{
    // Every change of text fetches, including clearing it, which asks for the unsearched list.
    m_searchText = text;
    m_listKept = false; // another list: its loading ring shows
    m_newListAsked = true;
    _fetch();
}

void StudentsPage::_refresh()
{
    _fetch();
    if (m_refreshHook)
        m_refreshHook();
}

void StudentsPage::_onNearEnd()
{
    // More pages are asked for only after a full load that has more to give, and only while this
    // page is visible, since the bloc can be shared.
    const auto* loaded = std::get_if<StudentsLoaded>(&m_bloc->state());
    if (!loaded || loaded->hasReachedMax || !isVisible())
        return;
    m_bloc->add(LoadMoreStudents{m_selectedStageId, StudentsFilter::All, m_searchText});
}

void StudentsPage::_onStateChanged()
{
    const StudentsState& state = m_bloc->state();
    // Example: a list is shown and a refresh fails. The error sets m_listKept, so the list stays.
    // The retry's Loading returns early and leaves it, and the next Loaded replaces it and clears
    // the flag.
    if (const auto* loaded = std::get_if<StudentsLoaded>(&state)) {
        m_model->setStudents(loaded->students, !loaded->hasReachedMax);
        if (m_newListAsked) {
            // Another stage or search: its best matches are at the top. A
            // further page or a refresh keeps the place.
            m_newListAsked = false;
            m_listView->scrollToTop();
        }
        m_area->showArea(Area::List);
        m_listWasShown = true;
        m_listKept = false;
        m_retry->succeeded();
        return;
    }
    if (const auto* error = std::get_if<StudentsError>(&state)) {
        // A list on screen stays, also through the retries of the same
        // request; otherwise the message takes its place.
        if (m_listWasShown || m_listKept) {
            m_listKept = true;
        } else {
            m_area->showError(error->message);
        }
        // Cleared so that from here only m_listKept says a list is being kept.
        m_listWasShown = false;
        showAppNotification(this, error->message, AppNotificationType::error);
        m_retry->failed();
        return;
    }
    m_listWasShown = false;
    const bool loading = std::holds_alternative<StudentsLoading>(state);
    if (loading && m_listKept)
        return; // the kept list is being asked for again
    m_listKept = false;
    // Any other state, or Loading without a kept list, shows the ring or a blank area.
    m_area->showArea(loading ? Area::Loading : Area::Blank);
}

void StudentsPage::_applyWindowClass()
{
    // Desktop widths show cards in a grid and mobile widths use the phone layout. The same padding
    // is used by the list and by the chip row, which gets 12 above and 4 below.
    const int width = Responsive::windowWidth(this);
    const int padding = Responsive::horizontalPadding(width);
    m_listView->setGridMode(Responsive::isDesktop(width));
    m_listView->setPhone(Responsive::isMobile(width));
    m_listView->setHorizontalPadding(padding);
    m_chipsRow->setContentsMargins(padding, 12, padding, 4);
}

void StudentsPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}

void StudentsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _applyWindowClass();
    // Photos are requested once the list has been shown.
    m_listView->setAvatarSession({true});
}

void StudentsPage::_confirmDelete(const QString& id)
{
    // Looked up before the open-dialog check, so an unknown id still ends its swipe.
    const StudentCardItem* item = m_model->itemAt(m_model->rowOfId(id));
    // While a question is open, a second request is ignored without ending its swipe.
    if (m_deleteDialog && m_deleteDialog->isVisible())
        return; // one question at a time; the swiped card waits for it
    if (!item) {
        m_listView->finishSwipe();
        return;
    }
    auto* dialog = new DeleteStudentDialog(item->name, this);
    m_deleteDialog = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window modal, so the rest of the page waits for the answer.
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, id](int result) {
        if (result == QDialog::Accepted) {
            // The card goes at once; the list state confirms or restores it.
            m_model->removeStudent(id);
            m_bloc->add(DeleteStudent{id});
        }
        // Runs for both answers, so the swiped card always settles.
        m_listView->finishSwipe();
    });
    dialog->open();
}

void StudentsPage::_openProfile(const QString& id)
{
    const StudentCardItem* item = m_model->itemAt(m_model->rowOfId(id));
    if (!item)
        return;
    // The profile gets the card's student and this same bloc, so its changes reach this list.
    _pushAndRefresh(new StudentDetailPage(item->student, m_bloc, m_screens));
}

void StudentsPage::_openAddStudent()
{
    if (m_screens.registrationForm)
        _pushAndRefresh(m_screens.registrationForm());
}

QCoro::Task<> StudentsPage::_pushAndRefresh(QWidget* page)
{
    QPointer<StudentsPage> self(this);
    Navigator* navigator = navigatorFor(this);
    if (!navigator) {
        // With no navigator, the page is never shown, so it is deleted here.
        delete page;
        co_return;
    }
    // The page may be destroyed while this is awaited, so self is checked before fetching.
    co_await navigator->pushForResult(page);
    // Whatever happened there (an edit, a payment, a deletion) shows here.
    if (self)
        self->_fetch();
}

void StudentsPage::_close()
{
    // Closes only when the direct parent is a Navigator; otherwise nothing happens.
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}
