#pragma once

#include "core/network/json.h"
#include "features/settings/presentation/widgets/add_list_entry_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class AppHeader;
class AppHeaderButton;
class QVBoxLayout;
class SystemListCard;
class SystemListsRepository;

// The system lists administration ("إدارة قوائم النظام"), a full page
// above the dashboard or the student form: seven collapsible cards over the
// stored system lists (AppConstantsManager), a sync button in the header,
// and adding and deleting school sections and transport sectors on the
// server through the registered SystemListsRepository, each followed by a
// synchronisation. The lists are read when the page starts and again after
// each successful add, delete or synchronisation and after a failed delete.
// Every completion checks that the page (or the dialog) is still shown.
// Escape and the back button close the page.
class SettingsConstantsPage : public QWidget {
    Q_OBJECT
public:
    enum class Card { Phases, Grades, Sections, Sectors, StudentStatuses, Installments, HealthStatuses };
    static inline const QString sectionsTitle = QStringLiteral("الشعب المدرسية");
    static inline const QString sectorsTitle = QStringLiteral("قطاعات المواصلات");

    explicit SettingsConstantsPage(QWidget* parent = nullptr);

    SystemListCard* card(Card which) const { return m_cards[std::size_t(which)]; }
    AppHeader* header() const { return m_header; }
    AppHeaderButton* syncButton() const { return m_syncButton; }
    bool isSyncing() const { return m_syncing; }
    QList<Json> availableGradesForDropdown() const { return m_availableGradesForDropdown; }
    AddListEntryDialog* addDialog() const { return m_addDialog; }
    ConfirmDialog* deleteDialog() const { return m_deleteDialog; }

    // The grade choices of the add-section dialog: each grade with " - "
    // and the name of the stage whose id, as text, equals its "stage_id" as
    // text (the grade's name alone without a match); the four fixed choices
    // when there are no grades.
    static QList<Json> gradeChoices(const QList<Json>& grades, const QList<Json>& phases);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildHeader();
    SystemListCard* _listSection(Card which, const QString& title, int icon, bool editable);
    void _loadData();
    void _close();
    void _showAddDialog(const QString& listTitle);
    QCoro::Task<> _save(QPointer<AddListEntryDialog> dialog, QString name, Json gradeId);
    QCoro::Task<> _confirmDelete(SystemListCard* card, int row);
    QCoro::Task<> _removeItemViaApi(QString listTitle, Json id);
    QCoro::Task<> _syncData();

    std::shared_ptr<SystemListsRepository> m_repository;
    QList<Json> phases, grades, sections, sectors, studentStatuses, installments, healthStatuses;
    QList<Json> m_availableGradesForDropdown;
    bool m_syncing = false;

    AppHeader* m_header = nullptr;
    AppHeaderButton* m_syncButton = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::array<SystemListCard*, 7> m_cards{};
    QPointer<AddListEntryDialog> m_addDialog;
    QPointer<ConfirmDialog> m_deleteDialog;
};
