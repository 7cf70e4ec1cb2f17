#pragma once

#include "shared/widgets/list_area_stack.h"
#include "features/students/presentation/pages/student_screens.h"
#include "features/students/presentation/bloc/students_event.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class AppFilterChips;
class AppHeader;
class AppSearchBar;
class OfflineIndicator;
class StudentsBloc;
class StudentsListModel;
class StudentsListView;
struct Student;

// The late payers screen: the students the server counts as late with their
// payments, by educational stage, with a search by name. It is a page of
// its own (opened from the dashboard) with a private StudentsBloc, created
// with the page and closed with it; every request it sends carries the
// selected stage, StudentsFilter::Late and the search text. Tapping a card
// opens the student's profile with this page's StudentsBloc, so what is
// corrected or deleted there acts on this list; the list is asked for again
// when the profile closes and when the program returns to the foreground
// while this page is on top.
//
// Offline, the list is the cached students that the kept late-payer
// conditions count as late, under the offline notice with the time of the
// copy (the main window's notice is hidden under this page).
//
// A failed list shows its message in the list area until the next request;
// there is no automatic retry. A failure while a list is on screen (a
// refused deletion from a profile opened here) keeps the list and shows the
// message as a notification.
//
// Keyboard: Ctrl+F search, F5 refresh, Escape back.
class LateStudentsPage : public QWidget {
    Q_OBJECT
public:
    struct StageTab {
        std::optional<qint64> id; // none for "الكل"
        QString name;
        bool operator==(const StageTab&) const = default;
    };
    using Area = ListAreaStack::Area;

    static inline const QString emptyText = QStringLiteral("لا يوجد طلاب متأخرون في هذه المرحلة");

    // With `ownBloc`, which the page takes over: it is closed with the page.
    // `screens`: what the profiles it opens open.
    explicit LateStudentsPage(std::shared_ptr<StudentsBloc> ownBloc, StudentScreens screens = {},
                              QWidget* parent = nullptr);
    ~LateStudentsPage() override;

    std::shared_ptr<StudentsBloc> bloc() const { return m_bloc; }
    std::optional<qint64> selectedStageId() const { return m_selectedStageId; }
    QString searchText() const { return m_searchText; }
    const QList<StageTab>& stageTabs() const { return m_stageTabs; }
    Area shownArea() const { return m_area->shownArea(); }
    QString errorText() const { return m_area->errorText(); }

    AppHeader* header() const { return m_header; }
    AppSearchBar* searchBar() const { return m_searchBar; }
    AppFilterChips* stageChips() const { return m_stageChips; }
    StudentsListView* listView() const { return m_listView; }
    StudentsListModel* listModel() const { return m_model; }
    OfflineIndicator* offlineNotice() const { return m_offlineNotice; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* _buildHeader();
    QWidget* _buildStageChips();
    QWidget* _buildListArea();
    void _bindShortcuts();
    // "الكل", then the cached stages, or the four stages of the stage table
    // when none are cached (as the students screen).
    void _loadDynamicStages();
    void _onStageSelected(const QString& name);
    void _onSearch(const QString& text);
    // The late request: page 1 of the selected stage and search.
    FetchStudents _lateRequest() const;
    void _fetch();
    void _onNearEnd();
    void _onStateChanged();
    void _applyWindowClass();
    void _onStudentActivated(const QString& id);
    // Opens the student's profile over this page with this page's
    // StudentsBloc; the list is asked for again when it closes.
    void _openProfile(const Student& student);
    QCoro::Task<> _pushAndRefresh(QWidget* page);
    void _close();

    std::shared_ptr<StudentsBloc> m_bloc;
    StudentScreens m_screens;
    std::optional<qint64> m_selectedStageId;
    QString m_searchText;
    QList<StageTab> m_stageTabs;
    bool m_newListAsked = false; // another stage or search: its list starts at the top

    AppHeader* m_header = nullptr;
    AppSearchBar* m_searchBar = nullptr;
    AppFilterChips* m_stageChips = nullptr;
    OfflineIndicator* m_offlineNotice = nullptr;
    QWidget* m_chipsRow = nullptr;
    ListAreaStack* m_area = nullptr;
    StudentsListModel* m_model = nullptr;
    StudentsListView* m_listView = nullptr;
};
