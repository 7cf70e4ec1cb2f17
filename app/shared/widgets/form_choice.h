#pragma once

#include <QString>

// One choice of a list a screen offers (a drop-down, a list card): the key
// the screen keeps (an id written as text, "3" or "healthy") and the name
// shown.
struct FormChoice {
    QString key;
    QString name;

    bool operator==(const FormChoice&) const = default;
};
