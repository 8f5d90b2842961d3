/*
 * Tests pin how LibraryNode turns JSON into a tree and back, and what the built-in tree from
 * rootLibrary() holds. Decoding is lenient about some fields and strict about others: decodes()
 * covers input that falls back to a default, refuses() covers input that must throw DecodeError,
 * and two more tests sit on either side of the depth limit. The round trip test writes decoded
 * trees with toJson() or toVariant() and requires fromJson() to return an equal tree.
 */
#include "features/library/models/library_node.h"

#include <QTest>

using T = LibraryNodeType;

namespace {
Json parsed(const char *text) {
    return Json::parse(text);
}

// "[{"title":"x","children":[ ... ]}]" nested `depth` levels, built without recursion.
Json nested(int depth) {
    Json node = {{"title", "leaf"}, {"type", "file"}};
    // Wraps the leaf depth - 1 times, so nested(1) is the bare file and nested(3) is level, level,
    // leaf. Moving the node into each wrapper spares a copy of the whole subtree, which would
    // recurse through its levels and could exhaust the stack at 200000.
    for (int i = 0; i < depth - 1; ++i)
        node = Json{{"title", "level"}, {"children", Json::array({std::move(node)})}};
    return node;
}

// Folders, documents with and without an address, a file that carries children, untitled nodes.
Json mixedTree() {
    // One raw literal per line: moc loses its way in some raw literals that span lines.
    return Json::parse(
        R"({"title": "root", "children": [)"
        R"(  {"title": "one", "children": [{"title": "a", "type": "file", "url": "https://x/a.pdf"}]},)"
        R"(  {"title": "", "type": "file", "children": [{"title": "kept"}]},)"
        R"(  {"title": null, "url": "u"}]})");
}

int depthOf(const LibraryNode &node) {
    int depth = 1;
    const LibraryNode *at = &node;
    // Follows first children only, which gives the full depth for a single chain such as nested()
    // builds. An empty list ends the walk like an absent one, so first() is never called on an
    // empty list.
    while (at->children() && !at->children()->isEmpty()) {
        at = &at->children()->first();
        ++depth;
    }
    return depth;
}
} // namespace

class TestLibraryNode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void decodes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("children"); // -1: absent
        QTest::addColumn<QString>("url");  // empty: absent

        // An omitted url argument becomes an empty string, the mark for an absent url, so a row
        // cannot express a url that is present but empty.
        auto row = [](const char *name, const char *json, const char *title, T type, int children,
                      const char *url = "") {
            QTest::newRow(name) << QByteArray(json) << QString::fromUtf8(title) << int(type) << children
                                << QString::fromUtf8(url);
        };
        // Null and missing titles both get the placeholder, while an empty string is a title of
        // its own and is kept.
        row("null title", R"({"title": null, "type": "folder"})", "بدون عنوان", T::folder, -1);
        row("missing title", R"({"type": "folder"})", "بدون عنوان", T::folder, -1);
        row("empty title stays empty", R"({"title": ""})", "", T::folder, -1);
        row("type null", R"({"title": "A", "type": null})", "A", T::folder, -1);
        row("file without url", R"({"title": "A", "type": "file"})", "A", T::file, -1);
        row("exact file", R"({"title": "A", "type": "file", "url": "https://x/a.pdf"})", "A", T::file, -1,
            "https://x/a.pdf");
        // The match is exact: a different case, a number, null or no type at all gives a folder
        // rather than an error.
        row("FILE is a folder", R"({"title": "A", "type": "FILE"})", "A", T::folder, -1);
        row("type missing", R"({"title": "A"})", "A", T::folder, -1);
        row("type a number", R"({"title": "A", "type": 1})", "A", T::folder, -1);
        row("null url", R"({"title": "A", "type": "file", "url": null})", "A", T::file, -1);
        // An empty array, an object, a string and null all decode to no list at all, hence -1
        // rather than 0.
        row("children []", R"({"title": "A", "children": []})", "A", T::folder, -1);
        row("children object", R"({"title": "A", "children": {"title": "B"}})", "A", T::folder, -1);
        row("children string", R"({"title": "A", "children": "B"})", "A", T::folder, -1);
        row("children null", R"({"title": "A", "children": null})", "A", T::folder, -1);
        row("file keeps children", R"({"title": "A", "type": "file", "children": [{"title": "B"}]})", "A",
            T::file, 1);
        // The empty object counts as a child: it decodes to an untitled node, so the list has 2
        // entries.
        row("extra keys ignored", R"({"title": "A", "id": 7, "children": [{}, {"title": "C"}]})", "A",
            T::folder, 2);
    }
    void decodes() {
        QFETCH(QByteArray, json);
        const LibraryNode node = LibraryNode::fromJson(Json::parse(json.toStdString()));
        QTEST(node.title(), "title");
        QTEST(int(node.type()), "type");
        QFETCH(int, children);
        QCOMPARE(node.children() ? int(node.children()->size()) : -1, children);
        QFETCH(QString, url);
        QCOMPARE(node.url().value_or(QString()), url);
        // value_or() alone would let a present but empty url pass as absent, so presence is
        // checked as well.
        QCOMPARE(node.url().has_value(), !url.isEmpty());
    }

    void childrenKeepOrderAndDecodeRecursively() {
        const LibraryNode node = LibraryNode::fromJson(parsed(R"({"title": "root", "children": [
            {"title": "one", "children": [{"title": "one.a", "type": "file", "url": "u1"}]},
            {"title": null},
            {"title": "three", "type": "file"}]})"));
        QCOMPARE(node.childCount(), 3);
        const auto &kids = *node.children();
        QCOMPARE(kids[0].title(), QStringLiteral("one"));
        QCOMPARE(kids[0].children()->first().url(), std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(kids[1].title(), LibraryNode::kUntitled);
        QVERIFY(kids[2].isFile());
    }

    void refuses_data() {
        QTest::addColumn<QByteArray>("json");
        // A title or url of the wrong JSON type is an error, unlike a wrong type or children
        // value, which decodes() shows falling back to a default.
        QTest::newRow("numeric title") << QByteArray(R"({"title": 5})");
        QTest::newRow("array title") << QByteArray(R"({"title": ["a"]})");
        QTest::newRow("numeric url") << QByteArray(R"({"title": "A", "url": 3})");
        QTest::newRow("object url") << QByteArray(R"({"title": "A", "url": {}})");
        // One bad element refuses the whole tree; it is not skipped, although its sibling B is
        // valid.
        QTest::newRow("number among children")
            << QByteArray(R"({"title": "A", "children": [{"title": "B"}, 4]})");
        QTest::newRow("bad grandchild") << QByteArray(R"({"children": [{"children": [{"title": false}]}]})");
        QTest::newRow("not an object") << QByteArray(R"([{"title": "A"}])");
        QTest::newRow("null") << QByteArray("null");
    }
    void refuses() {
        QFETCH(QByteArray, json);
        // Json::parse throws its own exception type on malformed text, so a row must be valid JSON
        // for the DecodeError to come from fromJson().
        QVERIFY_THROWS_EXCEPTION(DecodeError, LibraryNode::fromJson(Json::parse(json.toStdString())));
    }

    void faultNamesWhereItIs() {
        try {
            LibraryNode::fromJson(parsed(R"({"children": [{"title": "a"}, {"children": [{"title": 1}]}]})"));
            QFAIL("decoded a numeric title");
        } catch (const DecodeError &e) {
            // The path counts from zero: children[1] is the root's second child and [0] is that
            // node's first child, the one with the numeric title.
            QVERIFY2(e.message().contains(QStringLiteral("children[1][0]")), qPrintable(e.message()));
        }
    }

    void deepNestingWithinTheLimitDecodes() {
        // The limit counts nodes along the path, root included: a chain of kMaxDepth nodes passes,
        // and one more is refused in the next test.
        const LibraryNode node = LibraryNode::fromJson(nested(LibraryNode::kMaxDepth));
        QCOMPARE(depthOf(node), LibraryNode::kMaxDepth);
    }

    void deeperNestingIsRefusedWithoutExhaustingTheStack() {
        QVERIFY_THROWS_EXCEPTION(DecodeError, LibraryNode::fromJson(nested(LibraryNode::kMaxDepth + 1)));
        // Far past any recursion the call stack could hold.
        QVERIFY_THROWS_EXCEPTION(DecodeError, LibraryNode::fromJson(nested(200000)));
    }

    void builtInTree() {
        const LibraryNode &root = rootLibrary();
        QVERIFY(root.isRoot());
        QVERIFY(root.isFolder());
        QCOMPARE(root.childCount(), 3);
        const auto &sections = *root.children();
        QCOMPARE(sections[0].title(), QStringLiteral("مكتبة طلاب الأساسي"));
        QCOMPARE(sections[1].title(), QStringLiteral("مكتبة طلاب الجامعة"));
        QCOMPARE(sections[2].title(), QStringLiteral("مكتبة طلاب التوجيهي"));

        const LibraryNode &basic = sections[0].children()->first();
        QCOMPARE(basic.title(), QStringLiteral("ملف التأسيس الأساسي"));
        QVERIFY(basic.isFile());
        const LibraryNode &tawjihi = sections[2].children()->first();
        QCOMPARE(tawjihi.title(), QStringLiteral("دوسية تأسيس 2007"));
        QVERIFY(tawjihi.url() && tawjihi.url()->startsWith(QStringLiteral("https://")));
        // Both files point at the same address, so together with the check above this also proves
        // that the basic file has an https url.
        QCOMPARE(tawjihi.url(), basic.url());

        const QStringList colleges = {QStringLiteral("كلية الأعمال"), QStringLiteral("متطلبات الجامعة"),
                                      QStringLiteral("كلية الآداب"),  QStringLiteral("كلية الـ it"),
                                      QStringLiteral("كلية العلوم"),  QStringLiteral("كلية الشريعة")};
        // A wrong count ends the test here, before at(i) could run past the end of the list.
        QCOMPARE(sections[1].childCount(), colleges.size());
        for (int i = 0; i < colleges.size(); ++i) {
            const LibraryNode &college = sections[1].children()->at(i);
            QCOMPARE(college.title(), colleges[i]);
            QVERIFY(college.children());            // present ...
            QVERIFY(college.children()->isEmpty()); // ... and empty
            QVERIFY(!college.url());
        }
    }

    void builtInTreeIsOneUnchangingValue() {
        // Comparing addresses shows that both calls return the same object, not two equal ones.
        QCOMPARE(&rootLibrary(), &rootLibrary());
        const LibraryNode before = rootLibrary();
        LibraryNode copy = rootLibrary();
        // Assigning to the copy must replace that copy alone: the built-in tree stays equal to the
        // snapshot taken first and still shares its child list with it.
        copy = LibraryNode(QStringLiteral("other"), T::file);
        QVERIFY(rootLibrary() == before);
        QVERIFY(rootLibrary().sharesChildrenWith(before));
    }

    // Route arguments carry a node as its JSON record and read it back with fromJson().
    void writesTheFormItReads() {
        const LibraryNode tree = LibraryNode::fromJson(mixedTree());
        // The comparison starts from the decoded tree, where the null title has already become the
        // placeholder, so it tests the written form and not the original text.
        QVERIFY(LibraryNode::fromJson(tree.toJson()) == tree);
        QVERIFY(LibraryNode::fromJson(json::fromVariant(tree.toVariant())) == tree);
        const LibraryNode deep = LibraryNode::fromJson(nested(LibraryNode::kMaxDepth));
        QVERIFY(LibraryNode::fromJson(deep.toJson()) == deep);

        // An empty (present) list reads back as absent: the college is an empty folder either way.
        const LibraryNode builtIn = LibraryNode::fromJson(json::fromVariant(rootLibrary().toVariant()));
        const LibraryNode &college = builtIn.children()->at(1).children()->at(0);
        QCOMPARE(college.title(), QStringLiteral("كلية الأعمال"));
        QVERIFY(college.isFolder());
        // childCount() gives 0 for an absent list as well as an empty one, so this holds although
        // the list itself did not come back.
        QCOMPARE(college.childCount(), 0);
        // The first section can be compared whole; the second is checked by its parts above
        // because its colleges lose their empty lists on the way.
        QVERIFY(builtIn.children()->at(0) == rootLibrary().children()->at(0));
    }

    void typeTextForm() {
        QCOMPARE(toString(T::folder), QStringLiteral("LibraryNodeType.folder"));
        QCOMPARE(toString(T::file), QStringLiteral("LibraryNodeType.file"));
    }
};

QTEST_GUILESS_MAIN(TestLibraryNode)
#include "tst_library_node.moc"
