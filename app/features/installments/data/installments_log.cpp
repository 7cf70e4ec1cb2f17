/*
 * Defines the logging category for the installments data classes' diagnostics.
 */
#include "features/installments/data/installments_log.h"

Q_LOGGING_CATEGORY(lcInstallments, "vestra.installments")
