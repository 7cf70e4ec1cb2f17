#pragma once

#include "core/error/failures.h"
#include "features/settings/domain/entities/late_payers_settings.h"

#include <QCoroTask>

#include <optional>

// The late-payer conditions on the server, and the last ones read from it
// (kept for the offline late payers list). Never throws: a failure carries
// the Arabic message to show.
class SettingsRepository {
public:
    virtual ~SettingsRepository() = default;

    // The conditions as the server sent them, read leniently
    // (LatePayersSettings::fromJson: defaults for what is missing).
    virtual QCoro::Task<Result<LatePayersSettings>> getLatePayersSettings() = 0;
    virtual QCoro::Task<Result<Unit>> updateLatePayersSettings(qint64 days, double amount) = 0;

    // The conditions last read from or saved to the server, kept across
    // runs; nothing when none were ever read.
    virtual std::optional<LatePayersSettings> keptLatePayersSettings() const = 0;
};
