#pragma once

#include <QCoroTask>
#include <QObject>

class QDialog;

// Opens `dialog` (as QDialog::open does: window-modal, no nested event loop)
// and completes with its result code once it is answered, or with
// QDialog::Rejected when it is destroyed unanswered (with its parent, say).
//
// The wait is on a receiver that lives in the awaiting coroutine, never on
// the dialog itself: a dialog with WA_DeleteOnClose is gone by the time
// QCoro would resume a wait on its own `finished` signal (QCoro resumes
// through a queued call with the sender as context, and a deleted sender
// drops it), and the waiting coroutine would never go on. Every dialog the
// program awaits goes through here.
//
//   auto* dialog = new QPrintDialog(printer, this);
//   dialog->setAttribute(Qt::WA_DeleteOnClose);
//   const int result = co_await awaitDialog(dialog);
//   if (!self || result != QDialog::Accepted) co_return;
QCoro::Task<int> awaitDialog(QDialog* dialog);

// The one answer of an awaited dialog (an implementation detail of
// awaitDialog, declared here for moc).
class DialogAnswer : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void answered(int result);
};
