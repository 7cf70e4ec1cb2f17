#pragma once

#include "features/settings/presentation/widgets/add_list_entry_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class AppHeader;
class AppHeaderButton;
class QVBoxLayout;
class SystemListCard;
class SystemListsRepository;
struct SystemLists;

// The system lists administration ("إدارة قوائم النظام"), a full page
// above the dashboard or the student form: seven collapsible cards over the
// kept system lists (SystemListsRepository), a sync button in the header,
// and adding and deleting school sections and transport sectors on the
// server through the same repository, each followed by a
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

    explicit SettingsConstantsPage(std::shared_ptr<SystemListsRepository> repository, QWidget* parent = nullptr);

    SystemListCard* card(Card which) const { return m_cards[std::size_t(which)]; }
    AppHeader* header() const { return m_header; }
    AppHeaderButton* syncButton() const { return m_syncButton; }
    bool isSyncing() const { return m_syncing; }
    QList<FormChoice> availableGradesForDropdown() const { return m_availableGradesForDropdown; }
    AddListEntryDialog* addDialog() const { return m_addDialog; }
    ConfirmDialog* deleteDialog() const { return m_deleteDialog; }

    // The grade choices of the add-section dialog: each grade with " - "
    // and the name of its stage (the grade's name alone when the stage is
    // not in the list); the four fixed choices when there are no grades.
    static QList<FormChoice> gradeChoices(const SystemLists& lists);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildHeader();
    SystemListCard* _listSection(Card which, const QString& title, int icon, bool editable);
    void _loadData();
    void _close();
    void _showAddDialog(Card which, const QString& listTitle);
    QCoro::Task<> _save(Card which, QPointer<AddListEntryDialog> dialog, QString name, std::optional<qint64> gradeId);
    QCoro::Task<> _confirmDelete(SystemListCard* card, int row);
    QCoro::Task<> _removeItemViaApi(std::optional<Card> which, QString key);
    std::optional<Card> cardOf(const SystemListCard* card) const;
    QCoro::Task<> _syncData();

    std::shared_ptr<SystemListsRepository> m_repository;
    QList<FormChoice> m_availableGradesForDropdown;
    bool m_syncing = false;

    AppHeader* m_header = nullptr;
    AppHeaderButton* m_syncButton = nullptr;
    QVBoxLayout* m_column = nullptr;
    std::array<SystemListCard*, 7> m_cards{};
    QPointer<AddListEntryDialog> m_addDialog;
    QPointer<ConfirmDialog> m_deleteDialog;
};
