/*
 * A coroutine that finishes at once without registering anything.
 */
#include "core/di/injection_container.h"

QCoro::Task<> initDependencies()
{
    co_return;
}
