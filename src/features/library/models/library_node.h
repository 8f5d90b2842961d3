#pragma once

#include "core/json/json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

enum class LibraryNodeType { folder, file };

// "LibraryNodeType.folder" / "LibraryNodeType.file".
QString toString(LibraryNodeType type);

// One folder or document of the library tree. An immutable value: copies share their children,
// so handing a node (or any of its descendants) to another page costs nothing and changes nothing.
class LibraryNode {
public:
    // The root is recognised by its title alone.
    static inline const QString kRootTitle = QStringLiteral("اختر القسم المطلوب");
    static inline const QString kUntitled = QStringLiteral("بدون عنوان");
    // Deeper answers are refused: nothing in a real library comes close, and it keeps every walk
    // over a tree (copying, painting, releasing) well inside the stack.
    static constexpr int kMaxDepth = 256;

    LibraryNode() = default;
    LibraryNode(QString title, LibraryNodeType type,
                std::optional<QList<LibraryNode>> children = std::nullopt,
                std::optional<QString> url = std::nullopt);

    // Decodes one node object as the server sends it. Throws DecodeError for a title or url of
    // the wrong type, a child that is not an object, or nesting deeper than kMaxDepth. Works with
    // an explicit stack, so the depth of the answer never reaches the call stack.
    static LibraryNode fromJson(const Json &object);

    // The node in the form fromJson() reads: "title", "type" ("folder" or "file"), "url" when
    // present and "children" when present, recursively. fromJson(toJson()) gives an equal node,
    // except that an empty children list reads back as absent (both show as an empty folder).
    Json toJson() const;
    // toJson() as a variant map, as route arguments carry records.
    QVariantMap toVariant() const;

    const QString &title() const { return m_title; }
    LibraryNodeType type() const { return m_type; }
    bool isFile() const { return m_type == LibraryNodeType::file; }
    bool isFolder() const { return m_type == LibraryNodeType::folder; }
    bool isRoot() const { return m_title == kRootTitle; }

    // Null when the node has no list of children (files, and folders sent without content).
    const QList<LibraryNode> *children() const { return m_children.get(); }
    int childCount() const { return m_children ? int(m_children->size()) : 0; }
    const std::optional<QString> &url() const { return m_url; }

    // Same content (title, type, url and children, recursively).
    bool operator==(const LibraryNode &other) const;
    bool operator!=(const LibraryNode &other) const { return !(*this == other); }
    // Whether both share the very same children (a cheap identity test).
    bool sharesChildrenWith(const LibraryNode &other) const { return m_children == other.m_children; }

private:
    QString m_title;
    LibraryNodeType m_type = LibraryNodeType::folder;
    std::shared_ptr<const QList<LibraryNode>> m_children;
    std::optional<QString> m_url;
};

Q_DECLARE_METATYPE(LibraryNode)

// The built-in tree every entry point opens the library with. Built once, never changed.
const LibraryNode &rootLibrary();
