/*
 * Puts library nodes behind Qt's item model interface, so painters can read title, caption and
 * kind by role.
 */
#pragma once

#include "features/library/models/library_node.h"

#include <QAbstractListModel>

// The children of one library folder, as cards: title, caption, kind.
class LibraryGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { NodeRole = Qt::UserRole + 1, IsFileRole, CaptionRole };

    static inline const QString kFolderCaption = QStringLiteral("تصفح المجلد");
    static inline const QString kFileCaption = QStringLiteral("ملف PDF جاهز للتحميل");

    explicit LibraryGridModel(QObject *parent = nullptr);

    void setNodes(QList<LibraryNode> nodes);
    // The row must lie between 0 and rowCount() - 1; unlike data(), this does not check it.
    const LibraryNode &node(int row) const { return m_nodes.at(row); }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<LibraryNode> m_nodes;
};
