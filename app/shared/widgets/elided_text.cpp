#include "shared/widgets/elided_text.h"

QString elidedText(const QFontMetrics& metrics, const QString& text, int width)
{
    QString shown = metrics.elidedText(text, Qt::ElideRight, width);
    const QString joinedEllipsis = QStringLiteral("\u200D\u2026");
    if (!shown.endsWith(joinedEllipsis))
        return shown;
    shown.remove(shown.size() - 2, 1);
    // A final letter form can be wider than the joined one: cut further
    // while the text does not fit.
    while (shown.size() > 1 && metrics.horizontalAdvance(shown) > width)
        shown.remove(shown.size() - 2, 1);
    return shown;
}
