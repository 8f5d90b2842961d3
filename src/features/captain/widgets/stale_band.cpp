/*
 * Lays out a warning strip with a message and a retry button, and passes the button's click on as
 * retryRequested; it fetches nothing itself and stays up until setFailure() hides it.
 */
#include "features/captain/widgets/stale_band.h"

#include "core/theme/app_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

StaleBand::StaleBand(const QString &text, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("StaleBand"));
    // Without this attribute a QWidget subclass does not paint a style sheet background.
    setAttribute(Qt::WA_StyledBackground, true);
    AppStyle::setVariant(this, "warning");
    auto *band = new QHBoxLayout(this);
    band->setContentsMargins(14, 10, 10, 10);
    band->setSpacing(10);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("StaleText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAccessibleName(text);
    AppStyle::setTone(m_text, AppStyle::Tone::Main);
    band->addWidget(m_text, 1);
    m_retry = new QPushButton(kRetry, this);
    m_retry->setObjectName(QStringLiteral("StaleRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    AppStyle::setVariant(m_retry, "dashText");
    connect(m_retry, &QPushButton::clicked, this, &StaleBand::retryRequested);
    band->addWidget(m_retry, 0, Qt::AlignVCenter);
    hide();
}

void StaleBand::setFailure(bool failed, const QString &detail) {
    // Calling with no detail on success also clears the old tooltip.
    m_text->setToolTip(detail);
    setVisible(failed);
}
