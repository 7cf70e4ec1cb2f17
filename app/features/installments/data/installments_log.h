#pragma once

#include <QLoggingCategory>

// "vestra.installments": the installments data classes' diagnostics.
Q_DECLARE_LOGGING_CATEGORY(lcInstallments)
