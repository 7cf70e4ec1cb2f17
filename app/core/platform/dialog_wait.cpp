/*
 * Implements awaitDialog. The finished and destroyed signals both feed one deliver lambda, and its
 * flag lets only the first of them emit answered on the receiver that lives in the coroutine.
 */
#include "core/platform/dialog_wait.h"

#include <QCoroSignal>
#include <QDialog>

#include <utility>

QCoro::Task<int> awaitDialog(QDialog* dialog)
{
    DialogAnswer answer;
    bool delivered = false;
    const auto deliver = [&answer, &delivered](int result) {
        if (!std::exchange(delivered, true))
            Q_EMIT answer.answered(result);
    };
    QObject::connect(dialog, &QDialog::finished, &answer, deliver);
    QObject::connect(dialog, &QObject::destroyed, &answer, [deliver] { deliver(QDialog::Rejected); });
    dialog->open();
    co_return co_await qCoro(&answer, &DialogAnswer::answered);
}
