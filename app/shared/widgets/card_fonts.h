#pragma once

#include "core/constants/app_theme.h"

#include <QFont>

// The fonts the list cards (students, late payers, installments) write with,
// one set for phone widths and a larger one for wider windows, so that the
// lists' rows match in size. A card with more texts adds its own fonts.
struct CardFonts {
    QFont name;     // the student's name
    QFont subtitle; // grade, stage and section
    QFont badge;    // status pill, small labels
    QFont amount;   // the amount
    QFont caption;  // the amount's caption
};

inline const CardFonts& cardFonts(bool phone)
{
    static const CardFonts phoneFonts{AppTheme::font(15, QFont::Bold), AppTheme::font(12),
                                      AppTheme::font(11, QFont::DemiBold), AppTheme::font(16, QFont::Bold),
                                      AppTheme::font(11)};
    static const CardFonts largerFonts{AppTheme::font(16, QFont::Bold), AppTheme::font(13),
                                       AppTheme::font(12, QFont::DemiBold), AppTheme::font(18, QFont::Bold),
                                       AppTheme::font(12)};
    return phone ? phoneFonts : largerFonts;
}
