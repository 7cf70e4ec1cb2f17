#pragma once

// The process-wide change counter: 0 at start, never reset. Repositories
// increment it after every successful student registration, update,
// deletion, payment correction and recorded payment; the main layout
// compares it with the value it saw last to decide whether a tab rebuilds.
// Read and written on the UI thread only.
namespace DataVersion {
int value();
void increment();
} // namespace DataVersion
