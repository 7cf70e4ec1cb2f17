/*
 * The states SettingsBloc emits, one alternative per stage; defaulted equality on each lets states
 * be compared directly.
 */
#pragma once

#include <QString>

#include <variant>

// The state before any event was handled.
struct SettingsInitial {
    bool operator==(const SettingsInitial&) const = default;
};

// A read or a save is under way.
struct SettingsLoading {
    bool operator==(const SettingsLoading&) const = default;
};

struct LatePayersSettingsLoaded {
    qint64 days = 0;
    double amount = 0;
    bool operator==(const LatePayersSettingsLoaded&) const = default;
};

// The conditions were saved.
struct SettingsActionSuccess {
    static inline const QString savedMessage = QStringLiteral("تم تحديث شروط المتأخرين بالدفع بنجاح!");
    // Defaults to the fixed success text, so the bloc emits the state without arguments.
    QString message = savedMessage;
    bool operator==(const SettingsActionSuccess&) const = default;
};

struct SettingsError {
    QString message;
    bool operator==(const SettingsError&) const = default;
};

using SettingsState =
    std::variant<SettingsInitial, SettingsLoading, LatePayersSettingsLoaded, SettingsActionSuccess, SettingsError>;
