#pragma once

#include "core/utils/payment_status.h"

#include <QObject>
#include <QString>

// A financial account after a payment the server recorded: its own figures
// as the server answered them (or, without them, worked out from the
// payment), and the payment that changed it.
struct AccountChange {
    QString accountId;
    QString studentId;     // may be empty
    double paymentAmount = 0;
    double remainingAmount = 0;
    AccountPaymentStatus paymentStatus;

    bool operator==(const AccountChange&) const = default;
};

// What the program's writes changed, told by the repository that wrote it
// once the server accepted the write. Screens that show that data update
// themselves from it in place (a card's figures, a quiet refresh of a
// dashboard) instead of being rebuilt. One object, made by the composition
// root and handed to the repositories (which tell) and to the state
// machines and screens (which listen).
class DataChanges : public QObject {
    Q_OBJECT
public:
    explicit DataChanges(QObject* parent = nullptr);

Q_SIGNALS:
    void paymentRecorded(const AccountChange& change);
    // A recorded payment corrected: its student's figures changed.
    void paymentCorrected(const QString& paymentId);
    // Registered or edited.
    void studentSaved(const QString& studentId);
    void studentDeleted(const QString& studentId);
    // The system lists or the late payers' conditions.
    void settingsChanged();

    // After any of the above: for screens that show sums over everything
    // (the dashboard, the statistics) and refresh whole.
    void anythingChanged();
};
