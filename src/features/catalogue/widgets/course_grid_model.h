/*
 * Holds the list of cards and exposes it to views. It is replaced only as a whole, through
 * setCards().
 */
#pragma once

#include "features/catalogue/models/course_catalogue.h"

#include <QAbstractListModel>
#include <QList>

// The cards of the courses grid (CourseCatalogue's cards), read by CourseCardPainter.
class CourseGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit CourseGridModel(QObject *parent = nullptr);

    void setCards(QList<CourseCard> cards);
    const QList<CourseCard> &cards() const { return m_cards; }
    // The row must be within the list; the reference holds only until the next setCards().
    const CourseCard &card(int row) const { return m_cards.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<CourseCard> m_cards;
};
