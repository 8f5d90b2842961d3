#pragma once

#include <QString>
#include <QWidget>

class ElidedLabel;
class PillLabel;
class QLabel;
class QToolButton;

// The blue banner at the top of the library and catalogue pages: a back button and the
// breadcrumb, the title and a two-line subtitle, and a large faint watermark icon cut by the
// banner's top corner. Narrow (smaller type) when the window is less than 700 wide.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNarrowBelow = 700;
    static constexpr int kWatermarkSize = 150;

    PageHeader(const QString &title, const QString &subtitle, const QString &watermarkIcon,
               const QString &breadcrumb, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    void setWatermarkIcon(const QString &icon);
    void setBreadcrumb(const QString &breadcrumb);

    QString title() const;
    QString subtitle() const;
    QString breadcrumb() const;
    QString watermarkIcon() const { return m_watermark; }
    bool isNarrow() const { return m_narrow; }
    QToolButton *backButton() const { return m_back; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateNarrow();
    void applyStyle();

    QToolButton *m_back = nullptr;
    PillLabel *m_breadcrumb = nullptr;
    QLabel *m_title = nullptr;
    ElidedLabel *m_subtitle = nullptr;
    QString m_watermark;
    bool m_narrow = false;
    QWidget *m_watchedWindow = nullptr;
};
