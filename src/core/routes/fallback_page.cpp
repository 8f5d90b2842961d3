/*
 * Builds a page with one centred label naming the route that was not found.
 */
#include "core/routes/fallback_page.h"

#include <QLabel>
#include <QVBoxLayout>

FallbackPage::FallbackPage(const QString &name, QWidget *parent) : Page(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *text = new QLabel(QStringLiteral("No route defined for ") + name, this);
    text->setAlignment(Qt::AlignCenter);
    // A long name wraps instead of forcing the page wider.
    text->setWordWrap(true);
    layout->addWidget(text);
}
