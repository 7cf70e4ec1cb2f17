#pragma once

#include "features/export/data/list_export.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class AppHeaderButton;
class QWidget;

// The "export" action of the list screens (header button and Ctrl+E): asks
// for a file name, shows an ExportProgressDialog over the screen while the
// list is written, then a notification with the outcome (offline: that the
// device's copy was written). One export at a time per screen.
//
// Screens describe the list they show; the root object says where the lists
// come from (setDefaultLists), so screens do no I/O of their own.
namespace ListExportAction {

using StudentsLists = std::function<ExportList(StudentsFilter, std::optional<qint64>, QString)>;
using InstallmentsLists = std::function<ExportList(InstallmentsFilter filter, QString search)>;

void setDefaultLists(StudentsLists students, InstallmentsLists installments);

// The students list (a stage and a search; StudentsFilter::Late for the late
// payers) or the installments list; nothing when no source was set.
std::optional<ExportList> studentsList(StudentsFilter filter, std::optional<qint64> stageId, QString search);
std::optional<ExportList> installmentsList(InstallmentsFilter filter, QString search);

// `title`: the list's name in the dialog ("قائمة الطلاب"); `suggestedName`:
// the file name offered.
QCoro::Task<> start(QWidget* screen, QString title, QString suggestedName, std::optional<ExportList> list);

// The header button of the action, with Ctrl+E bound on `screen` to the
// same `onExport`.
AppHeaderButton* bind(QWidget* screen, std::function<void()> onExport);
// Ctrl+E on `screen` alone, for a screen that shows the action elsewhere.
void bindShortcut(QWidget* screen, std::function<void()> onExport);

} // namespace ListExportAction
