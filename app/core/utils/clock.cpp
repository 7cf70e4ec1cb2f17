/*
 * Keeps one replaceable time source in a function-local static, and now() reads the system clock
 * whenever that source is empty.
 */
#include "core/utils/clock.h"

namespace {

Clock::Source& source()
{
    static Clock::Source current;
    return current;
}

} // namespace

QDateTime Clock::now()
{
    const Source& fixed = source();
    return fixed ? fixed() : QDateTime::currentDateTime();
}

void Clock::setSource(Source replacement)
{
    source() = std::move(replacement);
}
