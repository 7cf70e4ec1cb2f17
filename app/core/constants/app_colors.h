#pragma once

#include <QColor>

// The colour roles of the one theme, used by name across the screens.
namespace AppColors {
inline const QColor primary{0x14, 0x81, 0x75};        // headers, selected items, main buttons
inline const QColor secondary{0xC9, 0x93, 0x3A};      // gold accent
inline const QColor darkBrown{0x5C, 0x28, 0x00};      // text on gold
inline const QColor error{0xC6, 0x28, 0x28};          // error, late, danger
inline const QColor success{0x2E, 0x7D, 0x32};        // success green
inline const QColor surface{0xFF, 0xFA, 0xF8};        // cards, fields, bars
inline const QColor background{0xF0, 0xE8, 0xE0};     // page background
inline const QColor border{0xE8, 0xC8, 0xB8};
inline const QColor focusedBorder{0x1A, 0x9E, 0x8D};
inline const QColor textPrimary{0x1A, 0x08, 0x08};    // main text
inline const QColor textSecondary{0x5A, 0x30, 0x30};
inline const QColor textMuted{0x9A, 0x60, 0x60};      // hints, unselected icons
inline const QColor onPrimary{0xFF, 0xFF, 0xFF};      // text on primary, error, success
inline const QColor onSecondary{0x00, 0x00, 0x00};    // text on gold
} // namespace AppColors
