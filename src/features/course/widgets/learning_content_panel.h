#pragma once

#include "features/catalogue/models/course_unit_model.h"

#include <QAbstractButton>
#include <QList>
#include <QSet>
#include <QWidget>

class HoverScaleHandler;
class IconChip;
class QLabel;
class QProgressBar;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// The completion toggle under a lesson's title: a 20 px circle, filled green with a check mark
// and "مكتمل" when the lesson is done, an empty grey ring and "وضع علامة كمكتمل" otherwise.
// A check box to the keyboard and to screen readers.
class LessonToggle : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString kDone = QStringLiteral("مكتمل");
    static inline const QString kMark = QStringLiteral("وضع علامة كمكتمل");
    static constexpr int kCircle = 20;

    explicit LessonToggle(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
};

// One lesson of the panel: a play symbol, the title and the toggle under it. A click on the row
// (anywhere but the toggle) chooses the lesson; the playing lesson's row is tinted, its symbol
// and title bold in the brand colour.
class LearningLessonRow : public QAbstractButton {
    Q_OBJECT
public:
    LearningLessonRow(const CourseLessonModel &lesson, int unit, int index, QWidget *parent = nullptr);

    int unit() const { return m_unit; }
    int index() const { return m_index; }
    qint64 lessonId() const { return m_lessonId; }
    LessonToggle *toggle() const { return m_toggle; }
    QLabel *title() const { return m_title; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);
    void setCompleted(bool completed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateLook();

    int m_unit;
    int m_index;
    qint64 m_lessonId;
    QString m_lessonTitle;
    bool m_current = false;
    QLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    LessonToggle *m_toggle = nullptr;
};

// The course content beside (or, narrow, under) the player: the heading with its close button,
// the progress figures and bar, and one block per unit that opens and closes.
class LearningContentPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHeading = QStringLiteral("محتوى الكورس");
    static constexpr int kWidth = 380;

    explicit LearningContentPanel(const QList<CourseUnitModel> &units, QWidget *parent = nullptr);

    // Wide: the close button shows and the units scroll on their own; narrow: neither.
    void setWide(bool wide);
    void setCurrent(int unit, int lesson);
    void setCompleted(const QSet<QString> &completed);

    const QList<LearningLessonRow *> &rows() const { return m_rows; }
    LearningLessonRow *row(int unit, int lesson) const;
    HoverScaleHandler *closeButton() const { return m_close; }
    QToolButton *unitHeader(int unit) const;
    bool isUnitExpanded(int unit) const;
    QLabel *progressText() const { return m_progressText; }
    QLabel *progressCount() const { return m_progressCount; }

Q_SIGNALS:
    void lessonChosen(int unit, int lesson);
    void lessonToggled(qint64 lessonId);
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<CourseUnitModel> m_units;
    QList<LearningLessonRow *> m_rows;
    QList<QToolButton *> m_unitHeaders;
    QList<QWidget *> m_unitBodies;
    HoverScaleHandler *m_close = nullptr;
    IconChip *m_closeFace = nullptr;
    QLabel *m_progressText = nullptr;
    QLabel *m_progressCount = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_outer = nullptr;
    bool m_wide = true;
};
