// The library answer through the repository's decoder (a list of top-level sections), and one
// node object through LibraryNode::fromJson. A decoded tree is within the depth limit, equal to its
// copy, writes back to JSON that reads as the same tree, and walks and releases without touching
// the call stack's limits. An answer that is not a list is always the "not a list" error.
#include "features/library/models/library_node.h"
#include "features/library/repositories/library_repository.h"
#include "fuzz_input.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The deepest level, found without recursion.
int depthOf(const LibraryNode &root) {
    int deepest = 0;
    std::vector<std::pair<const LibraryNode *, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->children())
            for (const LibraryNode &child : *node->children())
                pending.emplace_back(&child, depth + 1);
    }
    return deepest;
}

void checkTree(const LibraryNode &tree) {
    const LibraryNode copy = tree;
    if (copy != tree || !copy.sharesChildrenWith(tree)) fuzzFail();
    if (depthOf(tree) > LibraryNode::kMaxDepth) fuzzFail();
    // Route arguments carry a node as its JSON record; it must come back the same.
    if (LibraryNode::fromJson(tree.toJson()) != tree) fuzzFail();
    if (LibraryNode::fromJson(json::fromVariant(tree.toVariant())) != tree) fuzzFail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const auto body = json::parse(fuzzBytes(data, size));
    if (!body) return 0;
    try {
        const QList<LibraryNode> sections = LibraryRepository::decodeNodes(*body);
        if (!body->is_array()) fuzzFail();
        for (const LibraryNode &section : sections)
            checkTree(section);
    } catch (const LibraryAnswerNotAList &) {
        if (body->is_array()) fuzzFail();
    } catch (const DecodeError &) {
        if (!body->is_array()) fuzzFail();
    }
    try {
        checkTree(LibraryNode::fromJson(*body));
    } catch (const DecodeError &) {
    }
    return 0;
}
