#pragma once

#include <QString>

// One item of a system list with a whole-number id, as screens use it (a
// stage tab, a drop-down entry).
struct SystemListItem {
    qint64 id = 0;
    QString name;

    bool operator==(const SystemListItem&) const = default;
};
