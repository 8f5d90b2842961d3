#pragma once

#include "features/catalogue/models/course_unit_model.h"

#include <QAbstractButton>
#include <QList>
#include <QSet>
#include <QWidget>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The round tick at the end of a lesson row: filled green with a check mark when the lesson is
// done, an empty ring otherwise. A check box to the keyboard and to screen readers.
class LessonTickButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 24;
    explicit LessonTickButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {kSize + 8, kSize + 8}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// One unit: its title as a button that opens and closes the block, and its lessons below.
class CurriculumUnit : public QWidget {
    Q_OBJECT
public:
    CurriculumUnit(const CourseUnitModel &unit, bool expanded, bool purchased, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QToolButton *headerButton() const { return m_header; }
    // The ticks of the unit's lessons, in order (none while not purchased).
    const QList<LessonTickButton *> &ticks() const { return m_ticks; }
    void setCompleted(const QSet<QString> &completed);

Q_SIGNALS:
    void tickPressed(qint64 lessonId);

private:
    void updateHeader();

    CourseUnitModel m_unit;
    bool m_expanded = false;
    QToolButton *m_header = nullptr;
    QWidget *m_body = nullptr;
    QList<LessonTickButton *> m_ticks;
};

// The curriculum of a course: one block per unit, the first open. Lesson rows end in a tick for a
// student who may learn the course, or a lock for one who may not. A tap on the rest of a row does
// nothing here.
class CurriculumView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kEmpty = QStringLiteral("لم يتم رفع محتوى لهذا الكورس بعد.");
    static inline const QString kLocked = QStringLiteral("مقفل");

    explicit CurriculumView(QWidget *parent = nullptr);

    void setCurriculum(const QList<CourseUnitModel> &curriculum, bool purchased);
    void setCompleted(const QSet<QString> &completed);
    const QList<CurriculumUnit *> &units() const { return m_units; }
    QLabel *emptyText() const { return m_empty; }

Q_SIGNALS:
    void tickPressed(qint64 lessonId);

private:
    QVBoxLayout *m_layout = nullptr;
    QLabel *m_empty = nullptr;
    QList<CurriculumUnit *> m_units;
};
