/*
 * Builds, compares and converts the nodes of a tree of folders and files, and supplies a built-in
 * tree. fromJson() reads one object at a time with readOwnKeys() and completes children before
 * their parent, since a node takes its children at construction. toJson() goes the other way by
 * recursion, and toVariant() wraps its result for route arguments.
 */
#include "features/library/models/library_node.h"

#include "config/app_config.h"

#include <vector>

QString toString(LibraryNodeType type) {
    return type == LibraryNodeType::file ? QStringLiteral("LibraryNodeType.file")
                                         : QStringLiteral("LibraryNodeType.folder");
}

// An absent list becomes a null pointer, while an empty list becomes a pointer to an empty list.
// childCount() is 0 for both, but operator== and toJson() tell them apart.
LibraryNode::LibraryNode(QString title, LibraryNodeType type, std::optional<QList<LibraryNode>> children,
                         std::optional<QString> url)
    : m_title(std::move(title))
    , m_type(type)
    , m_children(children ? std::make_shared<const QList<LibraryNode>>(std::move(*children)) : nullptr)
    , m_url(std::move(url)) {}

bool LibraryNode::operator==(const LibraryNode &other) const {
    if (m_title != other.m_title || m_type != other.m_type || m_url != other.m_url) return false;
    // The same pointer means the same children, which spares copies of one node a walk through the
    // subtree. It also covers two nodes that both have no list.
    if (m_children == other.m_children) return true;
    // Just one side has a list here, so a null list and an empty one compare as different.
    if (!m_children || !other.m_children) return false;
    return *m_children == *other.m_children;
}

namespace {

// A node whose own keys are read and whose children are being decoded.
struct Pending {
    const Json *object;
    QString title;
    LibraryNodeType type;
    std::optional<QString> url;
    // Points into the JSON given to fromJson(), which must stay alive and unchanged until the
    // decoding ends.
    const Json *childArray; // null: the node gets no children
    std::size_t nextChild = 0;
    QList<LibraryNode> decoded;
};

// "library node children[0][3]": where a fault sits, built only when there is one.
QString where(const QStringList &path) {
    if (path.isEmpty()) return QStringLiteral("library node");
    return QStringLiteral("library node children[") + path.join(QStringLiteral("][")) + u']';
}

// Reads everything but the children. A missing or null title leaves kUntitled and a missing or
// null url leaves none, while another non-text value throws.
Pending readOwnKeys(const Json &object, const QStringList &path) {
    Pending node{&object, LibraryNode::kUntitled, LibraryNodeType::folder, std::nullopt, nullptr, 0, {}};

    if (const auto it = object.find("title"); it != object.end() && !it->is_null()) {
        if (!it->is_string()) throw DecodeError(where(path) + QStringLiteral(": \"title\" must be text"));
        node.title = json::toQString(it->get_ref<const std::string &>());
    }
    // Anything but the exact text "file", including a missing key or a number, leaves the node a
    // folder.
    if (const auto it = object.find("type"); it != object.end() && it->is_string() && *it == "file")
        node.type = LibraryNodeType::file;
    if (const auto it = object.find("url"); it != object.end() && !it->is_null()) {
        if (!it->is_string()) throw DecodeError(where(path) + QStringLiteral(": \"url\" must be text"));
        node.url = json::toQString(it->get_ref<const std::string &>());
    }
    // A "children" value that is not an array is skipped without an error, and an empty array
    // counts as absent.
    if (const auto it = object.find("children"); it != object.end() && it->is_array() && !it->empty())
        node.childArray = &*it;
    return node;
}

} // namespace

LibraryNode LibraryNode::fromJson(const Json &object) {
    if (!object.is_object()) throw DecodeError(QStringLiteral("library node: expected an object"));

    // Depth-first with an explicit stack: a parent is finished once its last child is.
    std::vector<Pending> stack;
    // Holds one index for each node on the stack except the first, so it must grow and shrink
    // together with the stack.
    QStringList path; // index path of the node on top, for error messages
    stack.push_back(readOwnKeys(object, {}));

    for (;;) {
        Pending &top = stack.back();
        if (top.childArray && top.nextChild < top.childArray->size()) {
            // The index is advanced before the child is pushed, because push_back() may move the
            // stack's storage and leave `top` dangling. The `continue` then fetches a fresh
            // reference.
            const std::size_t index = top.nextChild++;
            const Json &child = (*top.childArray)[index];
            path.append(QString::number(index));
            if (!child.is_object()) throw DecodeError(where(path) + QStringLiteral(": expected an object"));
            // The stack holds the child's ancestors, the first node included. With 256 of them the
            // child would be level 257 and is refused; a tree of exactly 256 levels passes.
            if (int(stack.size()) >= kMaxDepth)
                throw DecodeError(
                    QStringLiteral("library tree is nested deeper than %1 levels").arg(kMaxDepth));
            stack.push_back(readOwnKeys(child, path));
            continue;
        }

        std::optional<QList<LibraryNode>> children;
        if (top.childArray) children = std::move(top.decoded);
        // Takes the strings and children out of `top` before pop_back() destroys it.
        LibraryNode done(std::move(top.title), top.type, std::move(children), std::move(top.url));
        stack.pop_back();
        if (stack.empty()) return done;
        path.removeLast();
        // Children finish in array order, so appending keeps the server's order. For two childless
        // children the parent gets child 0, comes back to the top, pushes child 1, gets that too
        // and is then finished itself.
        stack.back().decoded.append(std::move(done));
    }
}

Json LibraryNode::toJson() const {
    Json object = {{"title", json::toStd(m_title)}, {"type", isFile() ? "file" : "folder"}};
    // An absent url or list is left out rather than written as null; an empty list is written as
    // an empty array.
    if (m_url) object["url"] = json::toStd(*m_url);
    if (m_children) {
        // A decoded tree is at most kMaxDepth deep, so the recursion stays shallow.
        Json children = Json::array();
        for (const LibraryNode &child : *m_children)
            children.push_back(child.toJson());
        object["children"] = std::move(children);
    }
    return object;
}

QVariantMap LibraryNode::toVariant() const {
    return json::toVariant(toJson()).toMap();
}

const LibraryNode &rootLibrary() {
    // A function-local static is built on the first call, and C++ guarantees that concurrent first
    // calls build it once.
    static const LibraryNode root = [] {
        using T = LibraryNodeType;
        const QString placeholder = QString::fromUtf8(AppConfig::kLibraryPlaceholderDocumentUrl);
        // Gives the colleges a list that is present but empty, unlike the files below, which get
        // none.
        const QList<LibraryNode> empty;
        QList<LibraryNode> colleges;
        for (const char *name :
             {"كلية الأعمال", "متطلبات الجامعة", "كلية الآداب", "كلية الـ it", "كلية العلوم", "كلية الشريعة"})
            colleges.append(LibraryNode(QString::fromUtf8(name), T::folder, empty));

        return LibraryNode(
            LibraryNode::kRootTitle, T::folder,
            QList<LibraryNode>{
                LibraryNode(QStringLiteral("مكتبة طلاب الأساسي"), T::folder,
                            QList<LibraryNode>{LibraryNode(QStringLiteral("ملف التأسيس الأساسي"), T::file,
                                                           std::nullopt, placeholder)}),
                LibraryNode(QStringLiteral("مكتبة طلاب الجامعة"), T::folder, colleges),
                LibraryNode(QStringLiteral("مكتبة طلاب التوجيهي"), T::folder,
                            QList<LibraryNode>{LibraryNode(QStringLiteral("دوسية تأسيس 2007"), T::file,
                                                           std::nullopt, placeholder)}),
            });
    }();
    return root;
}
