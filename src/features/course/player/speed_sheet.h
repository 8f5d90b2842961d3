#pragma once

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <optional>

class QPushButton;

// The sheet that rises from the bottom of the window to choose the playback speed: a heading, a
// divider and one row per speed; the current one bold in the brand colour with a check mark.
class SpeedSheet : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHeading = QStringLiteral("سرعة التشغيل");

    explicit SpeedSheet(double current, QWidget *parent = nullptr);

    const QList<QPushButton *> &rows() const { return m_rows; }

    // Shows the sheet over the window of `from`; the chosen speed, or none when dismissed.
    static QCoro::Task<std::optional<double>> choose(QWidget *from, double current);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPushButton *> m_rows;
};
