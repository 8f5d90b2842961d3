#pragma once

#include <QWidget>

// A quiet band under a page's header while the server cannot be reached; it goes as soon as an
// answer arrives again (ConnectionState).
class OfflineBand : public QWidget {
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral("لا يوجد اتصال بالخادم");

    explicit OfflineBand(QWidget *parent = nullptr);
};
