/*
 * Holds the change counter in a file-local int with no locking, read and bumped only through these
 * two functions.
 */
#include "core/utils/data_version.h"

namespace {
int g_dataVersion = 0;
}

int DataVersion::value() { return g_dataVersion; }
void DataVersion::increment() { ++g_dataVersion; }
