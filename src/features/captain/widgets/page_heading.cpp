/*
 * Stacks a page's title and introduction in one column. It does not watch its own width: whoever
 * places it calls setNarrow(), which swaps the title's font size and leaves the subtitle alone.
 */
#include "features/captain/widgets/page_heading.h"

#include "core/theme/app_style.h"
#include "core/theme/app_typography.h"
#include "core/widgets/heading_label.h"

#include <QLabel>
#include <QVBoxLayout>

PageHeading::PageHeading(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title = new HeadingLabel(title, 1, this);
    m_title->setObjectName(QStringLiteral("PageTitle"));
    m_title->setWordWrap(true);
    AppStyle::setTone(m_title, AppStyle::Tone::Main);
    column->addWidget(m_title);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("PageSubtitle"));
    m_subtitle->setWordWrap(true);
    // Plain text keeps markup characters in the subtitle from being read as rich text.
    m_subtitle->setTextFormat(Qt::PlainText);
    AppStyle::setVariant(m_subtitle, "dashMuted");
    AppStyle::setFont(m_subtitle, AppTypography::styled(AppTypography::Style::bodyLarge, 15));
    column->addWidget(m_subtitle);
    // Sets the title's first font, so it has to come after m_title exists.
    setNarrow(false);
}

void PageHeading::setNarrow(bool narrow) {
    AppStyle::setFont(m_title, AppTypography::styled(AppTypography::Style::h2, narrow ? 22 : 28, 800));
}
