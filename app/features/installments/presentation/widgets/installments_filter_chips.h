#pragma once

#include "features/installments/domain/entities/installments_filter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The installments screen's filter chips: each filter's label, in the
// chips' order on screen. The one place these words are made; the screen
// turns a chosen label into its InstallmentsFilter here.
namespace InstallmentsFilterChips {

struct Chip {
    InstallmentsFilter filter;
    QString label;
};

// The chips, in their order on screen.
inline const QList<Chip>& chips()
{
    static const QList<Chip> all{
        {InstallmentsFilter::All, QStringLiteral("الكل")},
        {InstallmentsFilter::Unpaid, QStringLiteral("غير مدفوع")},
        {InstallmentsFilter::Partial, QStringLiteral("مسدد جزئي")},
        {InstallmentsFilter::Paid, QStringLiteral("مسدد")},
    };
    return all;
}

inline QStringList labels()
{
    QStringList texts;
    for (const Chip& chip : chips())
        texts.append(chip.label);
    return texts;
}

inline QString labelOf(InstallmentsFilter filter)
{
    for (const Chip& chip : chips()) {
        if (chip.filter == filter)
            return chip.label;
    }
    return {};
}

// The filter of a chip's label; nothing for any other text.
inline std::optional<InstallmentsFilter> filterOf(const QString& label)
{
    for (const Chip& chip : chips()) {
        if (chip.label == label)
            return chip.filter;
    }
    return std::nullopt;
}

} // namespace InstallmentsFilterChips
