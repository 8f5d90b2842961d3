#pragma once

#include "core/routes/page.h"

// Shown for a route name that is not in the route table.
class FallbackPage : public Page {
    Q_OBJECT
public:
    explicit FallbackPage(const QString &name, QWidget *parent = nullptr);
};
