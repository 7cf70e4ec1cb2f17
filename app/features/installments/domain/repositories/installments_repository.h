#pragma once

#include "core/error/failures.h"
#include "features/installments/domain/repositories/installments_data.h"

#include "features/installments/domain/entities/installment.h"
#include "features/installments/domain/entities/payment_request.h"
#include "features/installments/domain/entities/installments_filter.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

// The installments list, server first with the offline copy behind it.
// Never throws.
class InstallmentsRepository {
public:
    virtual ~InstallmentsRepository() = default;

    // Page `page` (from 1) of the accounts that `filter` and `search` (may be
    // empty) select. On any server
    // failure the offline copy answers; when that fails too, a CacheFailure
    // with "لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً".
    virtual QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter filter, int page, QString search) = 0;

    // Sends `request` (its key as the request key) and answers with the
    // payment as recorded: the account after it (the server's figures, or
    // worked out from the payment when the answer had none), whether the
    // server had recorded it before under the same key, and when. Only after
    // the server recorded it for the first time: the offline copy is updated
    // and DataChanges::paymentRecorded is told. A ServerFailure carries the
    // server's text and code; without an answer its code is
    // ErrorCode::offline and its text "خطأ في الاتصال بالخادم" (the payment
    // may or may not have been recorded: send the same request again); for
    // anything else "فشل في تسجيل الدفعة، تأكد من اتصالك بالإنترنت".
    virtual QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) = 0;

    // The last payment sent for `accountId` that got no answer (its outcome
    // unknown), until an answer or a check settles it.
    // (None by default: a list without payments of its own.)
    virtual std::optional<PaymentRequest> unconfirmedPayment(QString accountId) const
    {
        Q_UNUSED(accountId);
        return std::nullopt;
    }

    // Asks the server whether `request` was recorded (a read by its key):
    // the recorded payment (replayed, and counted as payAmount counts a
    // payment), nothing when the server has none under that key (the
    // request never arrived, or was refused), or a ServerFailure (no answer:
    // ErrorCode::offline, still unknown).
    virtual QCoro::Task<Result<std::optional<RecordedPayment>>> checkPayment(PaymentRequest request)
    {
        Q_UNUSED(request);
        co_return fail(ServerFailure(QStringLiteral("خطأ في الاتصال بالخادم"), ErrorCode::offline));
    }
};
