#pragma once

#include <QFontMetrics>
#include <QString>

// `text` cut at its end to fit `width`, ending in an ellipsis "…"
// (QFontMetrics::elidedText), or whole when it fits.
//
// Qt puts a zero-width joiner before the ellipsis so that a cut Arabic word
// keeps its joined letter form; the last letter then reaches for the
// ellipsis and its joining stroke swallows the first dot, so the name seems
// to end in "..". The joiner is dropped here: the cut letter takes its final
// form and the three dots stay apart.
QString elidedText(const QFontMetrics& metrics, const QString& text, int width);
