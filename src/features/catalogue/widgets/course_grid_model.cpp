/*
 * Serves the course cards as a flat, read-only list: painting code takes whole cards by row, while
 * data() supplies only the text for display, tooltips and accessibility.
 */
#include "features/catalogue/widgets/course_grid_model.h"

CourseGridModel::CourseGridModel(QObject *parent)
    : QAbstractListModel(parent) {}

// The reset tells views to drop their indexes and reread everything, so selection and current item
// do not survive new cards.
void CourseGridModel::setCards(QList<CourseCard> cards) {
    beginResetModel();
    m_cards = std::move(cards);
    endResetModel();
}

// A valid parent is a card, and cards have no children.
int CourseGridModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_cards.size());
}

QVariant CourseGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_cards.size()) return {};
    const CourseCard &card = m_cards.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return card.title;
    case Qt::AccessibleTextRole:
        return QString(card.title + QStringLiteral("، ") + card.teacherName + QStringLiteral("، ") +
                       card.priceLabel);
    case Qt::AccessibleDescriptionRole:
        return card.isGroup() ? QStringLiteral("عرض الإصدارات") : QStringLiteral("عرض تفاصيل الكورس");
    default:
        return {};
    }
}
