/*
 * Chains each specific change signal to anythingChanged, so a repository emits only the specific
 * signal and the whole-sum listeners still hear it.
 */
#include "core/utils/data_changes.h"

DataChanges::DataChanges(QObject* parent) : QObject(parent)
{
    // These connections are made in the constructor, before any listener's. So when a signal is
    // emitted on this object's thread, anythingChanged reaches its receivers before the specific
    // signal's own receivers run.
    connect(this, &DataChanges::settingsChanged, this, &DataChanges::anythingChanged);
    connect(this, &DataChanges::paymentRecorded, this, &DataChanges::anythingChanged);
    connect(this, &DataChanges::paymentCorrected, this, &DataChanges::anythingChanged);
    connect(this, &DataChanges::studentSaved, this, &DataChanges::anythingChanged);
    connect(this, &DataChanges::studentDeleted, this, &DataChanges::anythingChanged);
}
