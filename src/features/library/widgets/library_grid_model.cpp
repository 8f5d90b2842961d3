/*
 * Serves a folder's nodes to views as a flat list, deriving each role from the node on request. A
 * new list replaces the old one inside a model reset, so views drop their old indexes.
 */
#include "features/library/widgets/library_grid_model.h"

LibraryGridModel::LibraryGridModel(QObject *parent)
    : QAbstractListModel(parent) {}

void LibraryGridModel::setNodes(QList<LibraryNode> nodes) {
    beginResetModel();
    m_nodes = std::move(nodes);
    endResetModel();
}

int LibraryGridModel::rowCount(const QModelIndex &parent) const {
    // Rows have no children: a valid parent has to report 0.
    return parent.isValid() ? 0 : int(m_nodes.size());
}

QVariant LibraryGridModel::data(const QModelIndex &index, int role) const {
    // The role is looked up only after the row is known to exist; otherwise the answer is an
    // invalid QVariant.
    if (!index.isValid() || index.row() >= m_nodes.size()) return {};
    const LibraryNode &node = m_nodes.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return node.title();
    case CaptionRole:
        return node.isFile() ? kFileCaption : kFolderCaption;
    case Qt::AccessibleTextRole:
        return node.title();
    case Qt::AccessibleDescriptionRole:
        return node.isFile() ? kFileCaption : kFolderCaption;
    case Qt::ToolTipRole:
        return node.title();
    case NodeRole:
        return QVariant::fromValue(node);
    case IsFileRole:
        return node.isFile();
    default:
        return {};
    }
}
