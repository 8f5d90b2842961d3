#pragma once

#include <QString>
#include <QVariantMap>

// One navigation entry of the page header: a button in the wide layout, a row of the menu in the
// narrow one.
struct HeaderEntry {
    QString key; // "platform", "myCourses", "library", "purchase", "contact"
    QString text;
    QString route;
    QVariantMap arguments;
};
