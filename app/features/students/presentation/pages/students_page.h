#pragma once

#include "shared/lifecycle/retry_backoff.h"
#include "features/students/presentation/pages/student_screens.h"
#include "shared/widgets/list_area_stack.h"
#include "features/students/presentation/bloc/students_event.h"
#include "features/students/presentation/bloc/students_state.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppFilterChips;
class AppHeader;
class AppSearchBar;
class DeleteStudentDialog;
class QBoxLayout;
class StudentsBloc;
class StudentsListModel;
class StudentsListView;
class StatementBatch;
class StatementBatchDialog;
class QPushButton;

// The students screen: the school's students page by page in the server's
// order, a search by name and one tab per educational stage; tapping a card
// opens the student's profile, "+" registers a student, and swiping a list
// card (or Delete, or the context menu) deletes one after a question. It is
// the main layout's students tab and also a page of its own (with a back
// button) opened from the dashboard. It drives the application-wide
// StudentsBloc; every request it sends carries the selected stage, the
// full list (StudentsFilter::All) and the search text.
//
// "كشوف الحساب" (and Ctrl+P) writes the account statements of every student
// of the selected stage and search into a folder the user chooses, with a
// progress dialog that can cancel.
//
// Keyboard: Ctrl+F search, F5 refresh, Ctrl+N new student, Ctrl+P the
// statements, Escape back (when it has a back button).
class StudentsPage : public QWidget {
    Q_OBJECT
public:
    struct StageTab {
        std::optional<qint64> id; // none for "الكل"
        QString name;
        bool operator==(const StageTab&) const = default;
    };
    using Area = ListAreaStack::Area;

    // After a failed list the request is sent again, first after this
    // delay, then after twice the previous one up to retryDelayLimit, so an
    // unreadable cache does not spin.
    static constexpr std::chrono::milliseconds firstRetryDelay = RetryBackoff::defaultFirst;
    static constexpr std::chrono::milliseconds retryDelayLimit = RetryBackoff::defaultLimit;

    // Runs on every refresh the user asks for (F5, pull to refresh); the
    // root object has the offline copy of the whole list brought up to date
    // there too. None by default.
    void setRefreshHook(std::function<void()> hook) { m_refreshHook = std::move(hook); }

    // `bloc`: the list state (the application-wide one in the program);
    // `screens`: the registration form, and what the profiles it opens open.
    StudentsPage(bool showBackButton, std::shared_ptr<StudentsBloc> bloc, StudentScreens screens = {},
                 QWidget* parent = nullptr);
    ~StudentsPage() override;

    bool showBackButton() const { return m_showBackButton; }
    std::optional<qint64> selectedStageId() const { return m_selectedStageId; }
    QString searchText() const { return m_searchText; }
    const QList<StageTab>& stageTabs() const { return m_stageTabs; }
    Area shownArea() const { return m_area->shownArea(); }
    QString errorText() const { return m_area->errorText(); }
    std::chrono::milliseconds nextRetryDelay() const { return m_retry->nextDelay(); }
    bool isRetryPending() const { return m_retry->isPending(); }

    // Makes the batch of statements for a stage (none: every stage), a
    // search text and a folder; set by the application (none: the button
    // does nothing).
    using StatementBatchFactory =
        std::function<std::unique_ptr<StatementBatch>(std::optional<qint64>, QString, QString)>;
    void setStatementBatchFactory(StatementBatchFactory factory) { m_statementBatchFactory = std::move(factory); }
    QPushButton* statementsButton() const { return m_statementsButton; }
    StatementBatchDialog* statementBatchDialog() const;
    // Asks for a folder, then writes the statements of the students the
    // screen lists (its stage and search).
    QCoro::Task<> exportStatements();

    AppHeader* header() const { return m_header; }
    AppSearchBar* searchBar() const { return m_searchBar; }
    AppFilterChips* stageChips() const { return m_stageChips; }
    StudentsListView* listView() const { return m_listView; }
    StudentsListModel* listModel() const { return m_model; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The parts of the screen, top to bottom, and its keys.
    QWidget* _buildHeader();
    QWidget* _buildStageChips();
    QWidget* _buildListArea();
    void _bindShortcuts();
    // The stage tabs: "الكل", then the cached stages, or the four stages of
    // the stage table when none are cached.
    void _loadDynamicStages();
    // A stage tab was chosen (by its name); choosing the selected one again
    // does nothing.
    void _onStageSelected(const QString& name);
    // The search bar reported `text` after its pause.
    void _onSearch(const QString& text);
    // Pull-to-refresh and F5: the current request again.
    void _refresh();
    // Asks "تأكيد الحذف" for the student; "حذف" removes the card at once and
    // sends DeleteStudent.
    void _confirmDelete(const QString& id);
    void _openProfile(const QString& id);
    void _openAddStudent();
    FetchStudents _currentFetch() const;
    void _fetch();
    void _onStateChanged();
    void _applyWindowClass();
    void _onNearEnd();
    void _close();
    QCoro::Task<> _pushAndRefresh(QWidget* page);

    std::shared_ptr<StudentsBloc> m_bloc;
    bool m_showBackButton;
    std::optional<qint64> m_selectedStageId;
    QString m_searchText;
    QList<StageTab> m_stageTabs;
    bool m_listWasShown = false; // the last state drawn was StudentsLoaded
    bool m_listKept = false;     // an error left the list on screen; it stays while asked for again
    bool m_newListAsked = false; // another stage or search was asked for: its list starts at the top

    AppHeader* m_header = nullptr;
    AppSearchBar* m_searchBar = nullptr;
    AppFilterChips* m_stageChips = nullptr;
    QBoxLayout* m_chipsRow = nullptr;
    ListAreaStack* m_area = nullptr;
    StudentsListModel* m_model = nullptr;
    StudentsListView* m_listView = nullptr;

    QPointer<DeleteStudentDialog> m_deleteDialog; // the open question, if any
    QPushButton* m_statementsButton = nullptr;
    StatementBatchFactory m_statementBatchFactory;
    StudentScreens m_screens;
    std::function<void()> m_refreshHook;
    QPointer<StatementBatchDialog> m_batchDialog; // the statements being written, if any
    bool m_choosingFolder = false;
    RetryBackoff* m_retry = nullptr;
};
