#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

// Said above a page's figures when its last fetch failed and what shows is from an earlier answer
// (or the page's starting values), with a button that asks again. Hidden until shown.
class StaleBand : public QWidget {
    Q_OBJECT
public:
    static inline const QString kRetry = QStringLiteral("إعادة المحاولة");

    explicit StaleBand(const QString &text, QWidget *parent = nullptr);

    // Shows the band (with the failure's text as its tooltip) or hides it.
    void setFailure(bool failed, const QString &detail = {});
    QLabel *label() const { return m_text; }
    QPushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

private:
    QLabel *m_text = nullptr;
    QPushButton *m_retry = nullptr;
};
