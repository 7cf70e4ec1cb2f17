#pragma once

#include "features/settings/domain/entities/late_payers_settings.h"

#include <QDate>

struct Student;

// Whether `student` is a late payer under `rule` on `today`, as the server
// decides it for its late payers list: something is still owed, at most
// the rule's amount was paid, and the rule's days have passed since the
// later of the school year's start and the registration day. The offline
// late payers list applies it to the cached copy.
//
// A registration day that does not read counts as unknown: the school
// year's start alone decides then; with neither known nobody is late.
bool isLatePayer(const Student& student, const LatePayersSettings& rule, QDate today);
